// Byte strings that hold times: a point of the week (second, minute, hour,
// day of the week) with the view that edits it as four bytes, and the values
// the program fills itself from the PC's clock and time zone whenever it
// writes the configuration: the device clock in BCD, the clock as the text
// of the modem clock command, and the daylight-saving rules.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/wall_clock.h"
#include "settings/byte_strings.h"

namespace qv {

// Four bytes, low byte first; here mostly a week time: second and minute and
// hour in BCD, then the day of the week (1 Monday to 7 Sunday).
class VSVBA_4 : public VSettingVarByteArray {
public:
    VSVBA_4(VSetting* owner, std::uint32_t initial);
    // Sets one byte (0-3) without notification; the value becomes not clean
    // and dirty.
    void SetByte(int index, std::uint8_t value);
};

// The editable view of a week time: four byte parts (second, minute and hour
// in BCD, day of the week plain) that the bindings show.
class VSVBA_42BypassTime : public VSettingVarByteArrayDependant {
public:
    // Made on a week time (VSVBA_4) by its MakeDependant.
    explicit VSVBA_42BypassTime(VSettingVarByteArray* value);

    // The parts: 0 second, 1 minute, 2 hour, 3 day of the week; none outside.
    VSettingByte* GetPart(int index) const;
    void SetXmlNode(VOrvXmlNode* node) { XmlNode = node; }

    // Copies up to four bytes into the view; true when any differed.
    bool SetViewValue(std::string value) override;
    void Changed(VSetting* sender) override;
    void Refresh() override;
    bool IsModified() const override { return ViewValue != CommittedView; }
    bool Commit() override;
    bool Revert() override;
    bool DoOperation(VSettingOperation op) override;
    bool LoadFromXml() override;
    bool SaveToXml() override;
    const VOrvXmlNode* ValueNode() const override { return XmlNode; }

private:
    std::array<std::unique_ptr<VSettingByte>, 4> Parts;
    std::string CommittedView;
    VOrvXmlNode* XmlNode = nullptr;
};

// The text of a week time in configuration files: day of the week, hours,
// minutes and seconds ("3 7:05:09"); a time byte that is no two BCD digits
// (a device may hold one) as "$" and its hexadecimal value ("3 7:05:$5F").
std::string BypassTimeText(std::string_view view);
// Reads that text into a 4-byte view; a number that is missing keeps the
// view's byte. False, with the view unchanged, when a ":" is missing.
bool ParseBypassTimeText(std::string_view text, std::string& view);

// The device clock, 7 bytes: second, minute, hour (BCD), day of the week
// (1 Monday to 7 Sunday), day, month, year of the century (BCD); local time
// or UTC.
class VSVBA_7 : public VSettingVarByteArray {
public:
    static constexpr int kLength = 7;
    VSVBA_7(VSetting* owner, bool localTime);
    // The bytes for a calendar time.
    static std::string Form(const TCalendarTime& time);
    // Takes the current time (plus the transfer allowance).
    void Fill();
    // Takes the current time; always a change.
    bool Revert() override;
    bool LoadFromXml() override { return true; }
    bool SaveToXml() override { return true; }

private:
    bool LocalTime;
};

// The clock as the modem clock command writes it, "yy/mm/dd,hh:mm:ss", 18
// bytes: followed by a 0 byte, or preceded by the length byte 17.
class VSVBA_TimeATCCLK : public VSettingVarByteArray {
public:
    static constexpr int kLength = 18;
    VSVBA_TimeATCCLK(VSetting* owner, bool zeroTerminated, bool utc);
    static std::string Form(const TCalendarTime& time, bool zeroTerminated);
    void Fill();
    bool Revert() override;
    bool LoadFromXml() override { return true; }
    bool SaveToXml() override { return true; }

private:
    bool ZeroTerminated;
    bool Utc;
};

// The PC's daylight-saving rules, 18 bytes: the start of daylight time and
// the start of standard time (each second, minute, hour, week of the month
// in BCD, day of the week plain with 0 Sunday, month in BCD, a 0 byte), then
// the standard and the daylight offset from UTC in minutes, each a signed
// 16-bit number, low byte first.
class VSVBA_TZIbrodan : public VSettingVarByteArray {
public:
    static constexpr int kLength = 18;
    explicit VSVBA_TZIbrodan(VSetting* owner);
    static std::string Form(const TTimeZoneRules& rules);
    void Fill();
    bool Revert() override;
    bool LoadFromXml() override { return true; }
    bool SaveToXml() override { return true; }
};

// What the clock values add to the PC's time for the transfer to the device.
inline constexpr int kClockTransferAllowance = 10;

}  // namespace qv
