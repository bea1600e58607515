#include "link/comm_port.h"
#include "platform/serial_devices.h"

#include "tests/platform/fake_sysfs.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct FakeBox : IPortBox {
    std::vector<std::string> items;
    std::string text;
    int setItemsCalls = 0;
    bool focused = false;
    bool editable = true;

    std::vector<std::string> Items() const override { return items; }
    void SetItems(const std::vector<std::string>& v) override {
        items = v;
        ++setItemsCalls;
        if (editable) text.clear();  // a refilled box loses its text
    }
    std::string Text() const override { return text; }
    void SetText(const std::string& t) override { text = t; }
    void SetItemIndex(int i) override { text = items.at(static_cast<std::size_t>(i)); }
    bool Focused() const override { return focused; }
    bool Editable() const override { return editable; }
};

const std::string kAutoPatterns = std::string("*cyg_ser*") + '\0' + "*slab_ser*" + '\0' + "VCP*";

// A closed port that does not reconnect on its own, on "COM1", and a box
// showing that name.
class PortList : public ::testing::Test {
protected:
    void SetUp() override {
        port.SetAutoReconnect(false);
        box.text = "COM1";
    }
    void Use(test::FakeSysfs& sysfs) { port.SetSysfsRoot(sysfs.Root()); }

    test::FakeSysfs sysfs;
    TVRQComm32 port;
    FakeBox box;
};

TEST_F(PortList, OneMatchingAdapterBecomesThePort) {
    sysfs.AddTty("ttyUSB0", "cp210x", "usb-serial");
    sysfs.AddTty("ttyACM0", "cdc_acm", "usb");
    sysfs.AddSerialCoreTty("ttyS0", "serial", "4");
    Use(sysfs);

    std::string patterns = kAutoPatterns;
    EXPECT_TRUE(port.FillPortCombo(&box, patterns));
    EXPECT_EQ(patterns, "/dev/ttyUSB0");
    EXPECT_EQ(port.CommPort(), "/dev/ttyUSB0");
    EXPECT_EQ(box.items, (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyUSB0"}));
    EXPECT_EQ(box.text, "/dev/ttyUSB0");

    // Filling again with the same list leaves the items alone.
    const int calls = box.setItemsCalls;
    EXPECT_TRUE(port.UpdatePortCombo(&box));
    EXPECT_EQ(box.setItemsCalls, calls);
}

TEST_F(PortList, SeveralOrNoMatchingAdaptersChooseNothing) {
    sysfs.AddTty("ttyUSB0", "cp210x", "usb-serial");
    sysfs.AddTty("ttyUSB1", "ftdi_sio", "usb-serial");
    sysfs.AddTty("ttyACM0", "cdc_acm", "usb");
    sysfs.AddVirtualTty("rfcomm0");
    Use(sysfs);

    std::string patterns = kAutoPatterns;
    EXPECT_TRUE(port.FillPortCombo(&box, patterns));
    EXPECT_EQ(patterns, "/dev/ttyUSB1");  // the list is searched from its end
    EXPECT_EQ(port.CommPort(), "COM1");
    // The port's own name joins the list, which is sorted.
    EXPECT_EQ(box.items, (std::vector<std::string>{"/dev/rfcomm0", "/dev/ttyACM0", "/dev/ttyUSB0",
                                                   "/dev/ttyUSB1", "COM1"}));
    EXPECT_EQ(box.text, "COM1");

    std::string onlyModems = "USBSER*";
    EXPECT_TRUE(port.FillPortCombo(&box, onlyModems));
    EXPECT_EQ(port.CommPort(), "/dev/ttyACM0");

    std::string none = "*cyg_ser*";
    EXPECT_TRUE(port.FillPortCombo(&box, none));
    EXPECT_EQ(none, "");
}

TEST_F(PortList, SelectingThePortInTheBox) {
    Use(sysfs);
    // No devices at all: nothing is filled.
    EXPECT_FALSE(port.UpdatePortCombo(&box));
    EXPECT_FALSE(port.UpdatePortCombo(nullptr));

    box.items = {"/dev/ttyUSB0", "com1", "COM1"};
    EXPECT_TRUE(port.SelectPortInCombo(&box));
    EXPECT_EQ(box.text, "COM1");
    box.items = {"/dev/ttyUSB0", "com1"};
    EXPECT_TRUE(port.SelectPortInCombo(&box));
    EXPECT_EQ(box.text, "com1");
    box.items = {"/dev/ttyUSB0"};
    EXPECT_TRUE(port.SelectPortInCombo(&box));  // an editable box takes the text
    EXPECT_EQ(box.text, "COM1");
    box.editable = false;
    box.text = "/dev/ttyUSB0";
    EXPECT_FALSE(port.SelectPortInCombo(&box));  // a list keeps its selection
    EXPECT_EQ(box.text, "/dev/ttyUSB0");
}

}  // namespace
}  // namespace qv
