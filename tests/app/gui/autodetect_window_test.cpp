/*
 * Tests the port autodetection form against a fake sysfs tree and simulated devices. Begin fills
 * the model with one row per port, holding path, kind and result text in columns 0 to 2.
 * BtnGoClick starts a probe on every ticked row, and PollProbes drives the probes; the Search rig
 * calls it from a 10 ms timer. The Go button stays disabled while a run lasts. End(true) returns
 * the focused row's path, or an empty name when no row is focused.
 */
#include "app/gui/autodetect_window.h"

#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/core/gui/qt_app.h"
#include "tests/platform/fake_sysfs.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gen34.h"
#include "tests/sim/sim_modem.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::RunLoopUntil;

// Collects the three columns of every row so a whole listing is compared in one check.
std::vector<std::vector<std::string>> Rows(TFormAutodetect& form) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < form.Model().rowCount(); ++r)
        rows.push_back({form.Model().CellText(r, 0), form.Model().CellText(r, 1), form.Model().CellText(r, 2)});
    return rows;
}

TEST(Autodetect, ListsTheSystemsPortsInNumberOrderWithTheirKinds) {
    test::FakeSysfs sysfs;
    sysfs.AddTty("ttyUSB10", "cp210x", "usb-serial");
    sysfs.AddTty("ttyUSB2", "ftdi_sio", "usb-serial");
    sysfs.AddTty("ttyUSB1", "pl2303", "usb-serial");
    sysfs.AddVirtualTty("rfcomm0");
    sysfs.AddSerialCoreTty("ttyS0", "serial", "4");
    // ptmx is added but is missing from the wanted rows, so the listing leaves it out.
    sysfs.AddVirtualTty("ptmx");
    TVRQComm32 main;
    main.SetSysfsRoot(sysfs.Root());
    TFormAutodetect form(main, nullptr);
    form.Begin();
    // Rows sort by the number in the name, not as plain strings: string order would put ttyUSB10
    // before ttyUSB2, yet it comes last.
    const std::vector<std::vector<std::string>> want = {
        {"/dev/rfcomm0", "Bluetooth", "Nezkou\x9A" "eno"},
        {"/dev/ttyS0", "Serial", "Nezkou\x9A" "eno"},
        {"/dev/ttyUSB1", "pl23031", "Nezkou\x9A" "eno"},
        {"/dev/ttyUSB2", "virt. FTDI", "Nezkou\x9A" "eno"},
        {"/dev/ttyUSB10", "slab_ser10", "Nezkou\x9A" "eno"},
    };
    EXPECT_EQ(Rows(form), want);
    // Every row ticked, none focused: OK waits for a choice.
    for (int r = 0; r < form.Model().rowCount(); ++r)
        EXPECT_EQ(form.Model().data(form.Model().index(r, 0), Qt::CheckStateRole).value<Qt::CheckState>(),
                  Qt::Checked);
    EXPECT_FALSE(form.OkButton()->isEnabled());
    EXPECT_EQ(form.End(true), "");

    // Without a sysfs tree only the port in use is left (COM1, which the
    // list above held as /dev/ttyS0).
    test::TempDir empty;
    main.SetSysfsRoot(empty.path());
    form.Begin();
    ASSERT_EQ(form.Model().rowCount(), 1);
    EXPECT_EQ(form.Model().CellText(0, 0), "COM1");
    EXPECT_FALSE(form.OkButton()->isEnabled());
    form.End(false);
}

// Four simulated lines and a port that cannot be opened.
struct Lines {
    // Tests pick lines by index: 0 and 3 are generation-3 devices, 1 is generation-4 and 2 is a
    // GSM modem. The last one is made silent before all of them are started.
    Lines() {
        sims.push_back(std::make_unique<sim::DeviceSimulator>(std::make_unique<sim::Gen3Persona>()));
        sims.push_back(std::make_unique<sim::DeviceSimulator>(std::make_unique<sim::Gen4Persona>()));
        sims.push_back(std::make_unique<sim::DeviceSimulator>(
            std::make_unique<sim::ModemPersona>(sim::ModemOptions::Gsm())));
        sims.push_back(std::make_unique<sim::DeviceSimulator>(std::make_unique<sim::Gen3Persona>()));
        sims.back()->SetSilent(true);
        for (auto& s : sims) s->Start();
    }
    std::vector<TSerialDeviceEntry> Entries() const {
        std::vector<TSerialDeviceEntry> out;
        // Every entry carries the same name; rows are found by the path in column 0, so only the
        // paths tell them apart.
        for (const auto& s : sims) out.push_back({"VCP0", s->SlavePath()});
        return out;
    }
    std::vector<std::unique_ptr<sim::DeviceSimulator>> sims;
};

// The window with its main tick running.
struct Search {
    // ListPorts is replaced before Begin so the rows come from these entries instead of the
    // system's ports.
    explicit Search(std::vector<TSerialDeviceEntry> entries) : form(main, nullptr) {
        form.ListPorts = [entries] { return entries; };
        // Without this tick the probes are never polled and Done never turns true.
        QObject::connect(&tick, &QTimer::timeout, [this] { form.PollProbes(); });
        tick.start(10);
        form.Begin();
    }
    ~Search() { form.End(false); }
    int Row(const std::string& path) {
        for (int r = 0; r < form.Model().rowCount(); ++r)
            if (form.Model().CellText(r, 0) == path) return r;
        return -1;
    }
    std::string Result(const std::string& path) { return form.Model().CellText(Row(path), 2); }
    // The Go button is disabled for the length of a run, so its return marks that every probe has
    // finished.
    bool Done() { return form.GoButton()->isEnabled(); }

    TVRQComm32 main;
    TFormAutodetect form;
    QTimer tick;
};

TEST(Autodetect, ProbesTickedPortsSideBySideAndPreselectsTheNewestDevice) {
    Lines lines;
    std::vector<TSerialDeviceEntry> entries = lines.Entries();
    // No device stands behind this path: its row gets its result and a tooltip at once, without
    // running the event loop.
    entries.push_back({"VCP9", "/dev/qvtest-no-such-port"});
    Search search(entries);
    const std::string gen3 = lines.sims[0]->SlavePath(), gen4 = lines.sims[1]->SlavePath(),
                      gsm = lines.sims[2]->SlavePath(), silent = lines.sims[3]->SlavePath();

    // The generation-3 line is left out: it is never opened.
    search.form.Model().setData(search.form.Model().index(search.Row(gen3), 0), Qt::Unchecked,
                                Qt::CheckStateRole);
    search.form.BtnGoClick();
    EXPECT_FALSE(search.form.GoButton()->isEnabled());
    EXPECT_EQ(search.Result(gsm), "Pracuji...");
    EXPECT_EQ(search.Result("/dev/qvtest-no-such-port"), "Port je pou\x9E\xEDv\xE1n");
    EXPECT_FALSE(search.form.Model()
                     .data(search.form.Model().index(search.Row("/dev/qvtest-no-such-port"), 2), Qt::ToolTipRole)
                     .toString()
                     .isEmpty());

    ASSERT_TRUE(RunLoopUntil([&] { return search.Done(); }, 30000));
    EXPECT_EQ(search.Result(gen4), "QVx v4.0");
    EXPECT_EQ(search.Result(gsm), "GSM Modem");
    EXPECT_EQ(search.Result(silent), "Nenalezeno");
    EXPECT_EQ(search.Result(gen3), "Nezkou\x9A" "eno");
    EXPECT_TRUE(lines.sims[0]->BytesToDevice().empty());
    // The generation-4 device is the one preselected: a single selected row, and OK enabled.
    EXPECT_EQ(search.form.FocusedRow(), search.Row(gen4));
    EXPECT_EQ(search.form.Results()->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(search.form.OkButton()->isEnabled());
    // Every probe's port is closed once it has its answer.
    for (std::size_t i = 0; i < search.form.Probes().Count(); ++i)
        EXPECT_FALSE(search.form.Probes().Probe(i).Port->IsOpen()) << i;
    EXPECT_EQ(search.form.End(true), gen4);
}

TEST(Autodetect, AutoAgainStartsNewProbesAndCancelGivesNoName) {
    Lines lines;
    std::vector<TSerialDeviceEntry> entries = lines.Entries();
    // Keeps the first three lines and drops the silent one.
    entries.resize(3);  // the devices and the modem answer quickly
    Search search(entries);
    search.form.BtnGoClick();
    ASSERT_TRUE(RunLoopUntil([&] { return search.Done(); }, 20000));
    // Told by what the probes own, not by where they lie: a freed probe's
    // place may be given to the next one.
    std::vector<std::weak_ptr<void>> oldHooks;
    for (std::size_t i = 0; i < search.form.Probes().Count(); ++i) {
        oldHooks.push_back(search.form.Probes().Probe(i).PortHook);
        ASSERT_FALSE(oldHooks.back().expired()) << i;
    }
    std::size_t portsMade = 0;
    auto& probes = search.form.Probes();
    const auto windowsHook = probes.OnPortMade;
    // Counts the ports made while forwarding to the form's own hook, so each port is still set up
    // as usual; the hook is put back after the click.
    probes.OnPortMade = [&portsMade, windowsHook](TVRQComm32& port) {
        ++portsMade;
        return windowsHook(port);
    };
    // The generation-4 device's byte count before the second run; a larger count afterwards shows
    // it was probed again.
    const std::size_t sent = lines.sims[1]->BytesToDevice().size();
    search.form.BtnGoClick();
    probes.OnPortMade = windowsHook;
    EXPECT_EQ(portsMade, oldHooks.size()) << "every probe has a new port";
    for (std::size_t i = 0; i < oldHooks.size(); ++i)
        EXPECT_TRUE(oldHooks[i].expired()) << "the old probe " << i << " is gone";
    EXPECT_EQ(search.Result(lines.sims[1]->SlavePath()), "Pracuji...");
    ASSERT_TRUE(RunLoopUntil([&] { return search.Done(); }, 20000));
    EXPECT_GT(lines.sims[1]->BytesToDevice().size(), sent);
    EXPECT_EQ(search.Result(lines.sims[1]->SlavePath()), "QVx v4.0");

    // Cancel through the modal run: no name.
    std::string name = "unchanged";
    // The zero-delay shot clicks Cancel once Execute's modal loop is running; Execute then returns
    // false, clears the name and leaves no probes.
    QTimer::singleShot(0, search.form.CancelButton(), &QPushButton::click);
    EXPECT_FALSE(search.form.Execute(name));
    EXPECT_EQ(name, "");
    EXPECT_EQ(search.form.Probes().Count(), 0u);
}

}  // namespace
}  // namespace qv
