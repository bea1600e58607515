#include "app/monitoring_model.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Items as a generation-3 device describes them.
struct Items {
    TQvMonitoringItems list;

    template <class TValue = TQvUniversal_Monitoring_DIn>
    TQV6v3_Monitoring& Add(std::uint16_t type, std::int32_t index, std::uint8_t group = 0) {
        auto item = std::make_unique<TQV6v3_Monitoring>();
        item->TypeCode = type;
        item->Index = index;
        item->Group = group;
        item->IdText = std::to_string(type) + " " + std::to_string(index);
        item->Value = std::make_unique<TValue>();
        list.push_back(std::move(item));
        return static_cast<TQV6v3_Monitoring&>(*list.back());
    }
};

std::string BuiltIn(std::string_view, std::string_view builtIn) { return std::string(builtIn); }

std::vector<std::string> Captions(const std::vector<TMonGroup>& groups) {
    std::vector<std::string> out;
    for (const TMonGroup& g : groups) out.push_back(g.Caption + ":" + std::to_string(g.Items.size()));
    return out;
}

TEST(MonitoringModel, GroupsInSlotOrderWithoutEmptyOnes) {
    Items a;
    a.Add(0x1000, 0);
    a.Add(0x3000, 0);
    a.Add(0, 0, 4);   // an input of device group 4: not listed
    a.Add(1, 0);      // read-only byte: not listed
    a.Add(0xFF02, 0);  // signal: shown in the operating information instead
    a.Add(0x1000, 1);
    a.Add(2, 0);
    EXPECT_EQ(Captions(GroupMonitoringItems(a.list, BuiltIn)),
              (std::vector<std::string>{"Provozn\xED informace:0", "Digit\xE1ln\xED v\xFDstupy:2",
                                        "Pomocn\xE9 digit\xE1ln\xED vstupy:1", "Nezn\xE1m\xE1 skupina:1"}));

    Items none;
    EXPECT_EQ(Captions(GroupMonitoringItems(none.list, BuiltIn)),
              std::vector<std::string>{"Provozn\xED informace:0"});

    // A language file's text replaces the built-in one.
    Items b;
    b.Add(0, 0);
    const auto groups = GroupMonitoringItems(b.list, [](std::string_view key, std::string_view builtIn) {
        return key == "DigInputs" ? std::string("Inputs") : std::string(builtIn);
    });
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1].Caption, "Inputs");
    EXPECT_EQ(groups[1].Slot, TMonSlot::DigInputs);
}

TEST(MonitoringModel, SidePanelFollowsTheTypeCode) {
    struct Case {
        std::uint16_t type;
        TMonPage page;
        std::string caption;
    };
    const Case cases[] = {
        {0, TMonPage::DIn, "Dig. vstup 3"},
        {2, TMonPage::DIn, "Pomocn\xFD vstup 3"},
        {5, TMonPage::DIn, "5 2"},
        {0x1000, TMonPage::DOut, "Dig. v\xFDstup 3"},
        {0x1001, TMonPage::DOut, "4097 2"},
        {0x2000, TMonPage::Enum, "8192 2"},
        {0x3FFF, TMonPage::Word, "16383 2"},
        {0x4000, TMonPage::String, "16384 2"},
        {0x5000, TMonPage::Unknown, ""},
    };
    for (const Case& c : cases) {
        Items a;
        const TMonSide side = MonitoringSidePanel(&a.Add(c.type, 2), BuiltIn);
        EXPECT_EQ(side.Page, c.page) << c.type;
        EXPECT_EQ(side.Caption, c.caption) << c.type;
    }
    EXPECT_EQ(MonitoringSidePanel(nullptr, BuiltIn).Page, TMonPage::Unknown);
}

TEST(MonitoringModel, OutputCommands) {
    Items a;
    auto& item = a.Add<TQvUniversal_Monitoring_DOut>(0x1000, 0);
    auto& out = static_cast<TQvUniversal_Monitoring_DOut&>(*item.Value);
    out.PulseRunning = true;  // shows "P": a change asks for 1
    ASSERT_TRUE(RequestOutputChange(item));
    EXPECT_TRUE(out.WantedState);
    EXPECT_TRUE(out.TakeRequest());
    out.PulseRunning = false;
    out.State = true;  // shows "1": a change asks for 0
    ASSERT_TRUE(RequestOutputChange(item));
    EXPECT_FALSE(out.WantedState);
    EXPECT_TRUE(out.TakeRequest());
    ASSERT_TRUE(RequestOutputImpulse(item));
    EXPECT_TRUE(out.PulseRequest);

    auto& input = a.Add(0, 0);
    EXPECT_FALSE(RequestOutputChange(input));
    EXPECT_FALSE(RequestOutputImpulse(input));
}

TEST(MonitoringModel, AgeColumn) {
    constexpr double kSecond = 1.0 / 86400;
    EXPECT_EQ(MonitoringAgeText(45000.5, 0), "-");
    EXPECT_EQ(MonitoringAgeText(45000.5, 45000.5 - 2.5 * kSecond), "0:00:02.5");
    // Whole days are dropped.
    EXPECT_EQ(MonitoringAgeText(45002.5, 45000.5 - 3723 * kSecond), "1:02:03.0");
}

}  // namespace
}  // namespace qv
