// Monitoring points that a device of generation 3 or 4 describes in its
// monitoring information block: one item per point, each with a typed value
// that a poll reply updates and that renders as the monitoring window shows
// it. Digital outputs also carry the changes the user asked for, which the
// engine sends with its next scheduling pass.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

using TQvBytes = std::vector<std::uint8_t>;

class TQvUniversal_Monitoring_Value {
public:
    virtual ~TQvUniversal_Monitoring_Value() = default;
    virtual void GetText(std::string& text) const = 0;
};

class TQvUniversal_Monitoring_Value_Qv3 : public TQvUniversal_Monitoring_Value {
public:
    // Reads the value from a reply's parameter bytes at pos, moves pos past
    // it; true when the value changed.
    virtual bool Update(std::size_t& pos, std::span<const std::uint8_t> data) = 0;
    // The bytes sent with SetOutputs for the item.
    virtual void GetRequestBytes(TQvBytes& bytes) const = 0;

    bool HasRequest() const { return RequestPending; }
    // Whether a request was pending; it is not any more.
    bool TakeRequest() {
        const bool had = RequestPending;
        RequestPending = false;
        return had;
    }

    bool RequestPending = false;
};

class TQvUniversal_Monitoring_DIn : public TQvUniversal_Monitoring_Value_Qv3 {
public:
    void GetText(std::string& text) const override;
    bool Update(std::size_t& pos, std::span<const std::uint8_t> data) override;
    void GetRequestBytes(TQvBytes& bytes) const override;

    bool State = false;
};

class TQvUniversal_Monitoring_DOut : public TQvUniversal_Monitoring_Value_Qv3 {
public:
    void GetText(std::string& text) const override;
    bool Update(std::size_t& pos, std::span<const std::uint8_t> data) override;
    void GetRequestBytes(TQvBytes& bytes) const override;

    // The user's wish: switch the output, or give it a pulse.
    void RequestState(bool state);
    void RequestImpulse();

    bool State = false;
    bool WantedState = false;
    bool PulseRequest = false;
    bool PulseRunning = false;
};

class TQvUniversal_Monitoring_Word : public TQvUniversal_Monitoring_Value_Qv3 {
public:
    // `text` is the record's text: the template, then the offset, scale and
    // base as far as the words that end it are numbers.
    explicit TQvUniversal_Monitoring_Word(std::string_view text = {});

    void GetText(std::string& text) const override;
    bool Update(std::size_t& pos, std::span<const std::uint8_t> data) override;
    void GetRequestBytes(TQvBytes& bytes) const override;
    double ScaleValue(std::uint16_t raw) const;

    std::uint16_t Raw = 0;
    std::string Template;  // carries the placeholder %(1) and no other
    std::int32_t Offset = 0;
    double Scale = 1;
    double Base = 0;
    std::int32_t Decimals = 0;
    // The field of the template's conversion, as printf reads it: the value
    // is padded to Width characters (at most kMaxMsgWidth) with blanks in
    // front, behind it with LeftAlign ("%-5d"), or with zeros after its sign
    // with ZeroPad ("%05d").
    std::int32_t Width = 0;
    bool LeftAlign = false;
    bool ZeroPad = false;

private:
    std::string Padded(std::string value, bool number) const;
};

class TQvUniversal_Monitoring_AInState : public TQvUniversal_Monitoring_Value_Qv3 {
public:
    void GetText(std::string& text) const override;
    bool Update(std::size_t& pos, std::span<const std::uint8_t> data) override;
    void GetRequestBytes(TQvBytes& bytes) const override;

    std::uint8_t Level = 0;  // 0 unknown, 1 low, 2 middle, 3 high
};

class TQvUniversal_Monitoring_String : public TQvUniversal_Monitoring_Value_Qv3 {
public:
    void GetText(std::string& text) const override;
    bool Update(std::size_t& pos, std::span<const std::uint8_t> data) override;
    void GetRequestBytes(TQvBytes& bytes) const override;

    std::string Text;
};

class TQvUniversal_Monitoring_ROByte : public TQvUniversal_Monitoring_Value_Qv3 {
public:
    void GetText(std::string& text) const override;
    bool Update(std::size_t& pos, std::span<const std::uint8_t> data) override;
    void GetRequestBytes(TQvBytes& bytes) const override;

    std::uint8_t Value = 0;
};

class TQvUniversal_Monitoring {
public:
    virtual ~TQvUniversal_Monitoring() = default;

    std::int32_t PollAge = 0;  // poll order within a cycle
    std::string IdText;        // "1000 3": type code and index
    std::unique_ptr<TQvUniversal_Monitoring_Value> Value;
    double UpdatedAt = 0;  // local time of the last value reply, as days
    std::uint16_t TypeCode = 0;
    std::vector<TQvUniversal_Monitoring*> Dependants;  // an entry may be empty

    // The value as the engines update it, or nullptr.
    TQvUniversal_Monitoring_Value_Qv3* Value3() const {
        return dynamic_cast<TQvUniversal_Monitoring_Value_Qv3*>(Value.get());
    }
};

class TQV6v3_Monitoring : public TQvUniversal_Monitoring {
public:
    std::uint8_t Group = 0;
    std::int32_t Index = 0;
};

using TQvMonitoringItems = std::vector<std::unique_ptr<TQvUniversal_Monitoring>>;

// Type codes of the four points that the monitoring table shows by name.
enum : std::uint16_t {
    kMonAutoState = 0xFF00,
    kMonAutoSubState = 0xFF01,
    kMonSignal = 0xFF02,
    kMonOperator = 0xFF03,
};

// The block that replaces one that some firmware delivers faulty: 49 bytes
// with the byte sum 0x04A5.
std::span<const std::uint8_t> BuiltInMonInfoBlock();

// The 16-bit sum of the block as four upper-case hexadecimal digits, or
// "XXXX" when the announced length is 0xFFFE or more.
std::string MonInfoSumText(std::span<const std::uint8_t> block, std::uint32_t announcedLength);

struct TMonInfoParse {
    TQvMonitoringItems Items;
    // The items of the four named points, or nullptr.
    TQvUniversal_Monitoring* AutoStateItem = nullptr;
    TQvUniversal_Monitoring* AutoSubStateItem = nullptr;
    TQvUniversal_Monitoring* SignalItem = nullptr;
    TQvUniversal_Monitoring* OperatorItem = nullptr;
    // The block did not hold what its header announced (a developer note).
    bool Faulty = false;
};

// A faulty firmware's block, known by its sum text and length, which the
// built-in block replaces.
struct TMonInfoReplacement {
    std::string_view Sum;
    std::size_t Length;
};
// The one of generation 3, and the one of generation 4.
inline constexpr TMonInfoReplacement kGen3MonInfoReplacement{"04A5", 49};
inline constexpr TMonInfoReplacement kGen4MonInfoReplacement{"04EA", 64};

// Builds the items of a monitoring information block. A block that is
// `replaced` is replaced by the built-in one first.
TMonInfoParse ParseMonInfo(std::span<const std::uint8_t> block, std::string_view sumText,
                           TMonInfoReplacement replaced = kGen3MonInfoReplacement);

}  // namespace qv
