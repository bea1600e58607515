// Memory dump files (*.eep) loaded into an image whose layout holds every
// kind of layout element and byte string. A refused file leaves the image
// and every setting as they were, value and state; a loaded one is saved,
// and that file loads into a fresh image and saves to the same bytes.
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "settings/byte_strings.h"
#include "settings/config_image.h"
#include "settings/layout.h"
#include "settings/settings_services.h"
#include "settings/time_values.h"
#include "settings/values.h"
#include "tests/settings/fake_services.h"
#include "tests/settings/test_layout.h"

namespace {

constexpr int kMemory = 2048;

// The tests' small device layout (tests/settings/test_layout.h: every kind
// of layout element) with a bit view on one byte and every kind of byte
// string added to its group at a pointer.
struct Device {
    explicit Device(qv::test::FakeServices& services) : image(services), layout(image) {
        services.settings = &layout.top;
        image.SetMemorySize(kMemory);
        for (qv::VSettingVarByteArray* s : Strings()) layout.zelt->addSubSetting(s->GetEep());
    }

    std::vector<qv::VSettingVarByteArray*> Strings() const {
        return {name, clearable, hask, haskList, pdu, open, weekTime, clock, atClock, zone};
    }

    // Every value with its flags, in one text.
    std::string State() const {
        std::string out;
        const auto flagsOf = [&](const qv::VSetting& s) {
            out += s.IsClean() ? 'c' : '-';
            out += s.IsModified() ? 'm' : '-';
            out += s.GetErrorFlag() ? 'e' : '-';
            out += '|';
        };
        for (const qv::VSettingByte* b : {layout.b1, layout.b2, layout.b3, layout.b4, layout.b5, layout.b6, layout.b7}) {
            out += std::to_string(b->GetValue()) + ':';
            flagsOf(*b);
        }
        for (int i = 0; i < 8; ++i) {
            out += std::to_string(bits->GetBit(i)->GetValue()) + ':';
            flagsOf(*bits->GetBit(i));
        }
        flagsOf(*bits);
        for (const qv::VSettingWord* w : {layout.w1, layout.w2}) {
            out += std::to_string(w->GetValue()) + ':';
            flagsOf(*w);
        }
        for (const qv::VSettingVarByteArray* s : Strings()) {
            out += s->GetBytes() + ':';
            flagsOf(*s);
        }
        for (int i = 0; i < 4; ++i) {
            out += std::to_string(bypass->GetPart(i)->GetValue()) + ':';
            flagsOf(*bypass->GetPart(i));
        }
        flagsOf(*bypass);
        flagsOf(layout.top);
        return out;
    }

    // The image's bytes to write, its header and size.
    std::string Image() const {
        std::string out;
        for (const std::uint8_t b : qv::test::ShowingBytes(image)) out += static_cast<char>(b);
        const auto header = image.EEPROMid.HeaderBytes();
        out.append(header.begin(), header.end());
        out += std::to_string(image.GetAllocSize());
        return out;
    }

    qv::VConfigByteArray image;
    qv::test::TestLayout layout;
    qv::VSettingTop& top = layout.top;
    qv::VSettingBitByte* bits = layout.b2->MakeDependant<qv::VSettingBitByte>();
    qv::VSVBA_ZeltString* name = top.Make<qv::VSVBA_ZeltString>();
    qv::VSVBA_ZeltStringClearable* clearable = top.Make<qv::VSVBA_ZeltStringClearable>(bits->GetBit(3));
    qv::VSVBA_HaskString* hask = top.Make<qv::VSVBA_HaskString>();
    qv::VSVBA_HaskStringList* haskList = top.Make<qv::VSVBA_HaskStringList>();
    qv::VSVBA_TelNumPDU* pdu = top.Make<qv::VSVBA_TelNumPDU>();
    qv::VSVBA_TelNumOpen* open = top.Make<qv::VSVBA_TelNumOpen>();
    qv::VSVBA_4* weekTime = top.Make<qv::VSVBA_4>(0x04030201);
    qv::VSVBA_42BypassTime* bypass = weekTime->MakeDependant<qv::VSVBA_42BypassTime>();
    qv::VSVBA_7* clock = top.Make<qv::VSVBA_7>(true);
    qv::VSVBA_TimeATCCLK* atClock = top.Make<qv::VSVBA_TimeATCCLK>(true, false);
    qv::VSVBA_TZIbrodan* zone = top.Make<qv::VSVBA_TZIbrodan>();
};

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The clock values fill themselves from the PC's clock and zone.
    static qv::FakeWallClock wallClock(1700000000);
    static qv::FakeTimeZone timeZone(60, {60, 120, {3, 5, 0, 2, 0, 0}, {10, 5, 0, 3, 0, 0}});
    static qv::ScopedWallClock useClock(wallClock);
    static qv::ScopedTimeZone useZone(timeZone);
    static qv::fuzz::TScratchFile input;
    const std::filesystem::path saved = qv::fuzz::ScratchFolder() / "saved.eep";
    const std::filesystem::path resaved = qv::fuzz::ScratchFolder() / "resaved.eep";

    qv::test::FakeServices services;
    Device device(services);
    device.name->LoadBytes("name");
    device.layout.b2->LoadValue(0x08);
    device.top.RequestCommit();
    const std::string state = device.State();
    const std::string image = device.Image();
    const int configChanged = services.configChanged;

    if (!device.image.LoadFromEepFile(input.Write(std::string_view(reinterpret_cast<const char*>(data), size)))) {
        QV_FUZZ_CHECK(device.State() == state);
        QV_FUZZ_CHECK(device.Image() == image);
        QV_FUZZ_CHECK(services.configChanged == configChanged);
        return 0;
    }
    QV_FUZZ_CHECK(device.image.SaveToEepFile(saved));

    qv::test::FakeServices otherServices;
    Device other(otherServices);
    QV_FUZZ_CHECK(other.image.LoadFromEepFile(saved));
    QV_FUZZ_CHECK(other.image.SaveToEepFile(resaved));
    QV_FUZZ_CHECK(ReadAll(resaved) == ReadAll(saved));
    return 0;
}
