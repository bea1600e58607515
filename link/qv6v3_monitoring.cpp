// The monitoring half of the generation-3 engine: fetching the monitoring
// information block, the poll cycles and the monitoring table.
#include <algorithm>
#include <climits>

#include "core/codepage.h"
#include "core/ticks.h"
#include "link/frame.h"
#include "link/qv6v3.h"
#include "platform/wall_clock.h"

namespace qv {

namespace {

std::string Cp1250(std::u32string_view text) { return EncodeCodePage(CodePage::Cp1250, text); }

// Empty when the item or its value is missing, so callers can test the result with empty().
std::string ItemText(const TQvUniversal_Monitoring* item) {
    std::string text;
    if (item && item->Value) item->Value->GetText(text);
    return text;
}

// Scales a reading of 0 to 31 to a whole percentage, rounding down: 31 gives "100 %" and 15 gives
// 1500/31, i.e. "48 %". Anything above 31 shows "?".
std::string SignalText(unsigned value) {
    return value > 31 ? "?" : std::to_string(value * 100 / 31) + " %";
}

}  // namespace

// Always drops the items and the four item pointers together, so no pointer outlives the list it
// was parsed with. Without `all`, the block and its length stay, so a later parse can reuse them
// without fetching the block again.
void TQV6v3Internal::ClearMonInfo(bool all) {
    MonInfoFetched = 0;
    if (all) {
        MonInfoLoaded = false;
        MonInfoLength = 0;
        MonInfo.clear();
    }
    AutoStateItem = AutoSubStateItem = SignalItem = OperatorItem = nullptr;
    Owner3->MonitoringItems.clear();
}

std::string TQV6v3Internal::MonInfoSum() const { return MonInfoSumText(MonInfo, MonInfoLength); }

// Takes the first item with this group and index, or nullptr. Every item in the list must be a
// TQV6v3_Monitoring for the cast to hold.
TQV6v3_Monitoring* TQV6v3Internal::FindItem(std::uint8_t group, std::int32_t index) {
    for (auto& item : Owner3->MonitoringItems) {
        auto* m = static_cast<TQV6v3_Monitoring*>(item.get());
        if (m->Group == group && m->Index == index) return m;
    }
    return nullptr;
}

// False only when no item matches. An item without a value is still stamped and still yields true.
// Update gets `pos` by reference and moves it past the bytes it takes, which lets the caller walk
// a reply item by item.
bool TQV6v3Internal::UpdateItemValue(std::uint8_t group, std::int32_t index, std::size_t& pos,
                                     std::span<const std::uint8_t> data, double time) {
    TQV6v3_Monitoring* item = FindItem(group, index);
    if (!item) return false;
    item->UpdatedAt = time;
    if (auto* v = item->Value3(); v && v->Update(pos, data)) Owner->DoChangeMonitoring(false);
    return true;
}

// Notifies the window only when TakeRequest reports that the item held a request.
void TQV6v3Internal::ConfirmOutputRequest(std::uint8_t group, std::int32_t index) {
    TQV6v3_Monitoring* item = FindItem(group, index);
    if (!item) return;
    if (auto* v = item->Value3(); v && v->TakeRequest()) Owner->DoChangeMonitoring(false);
}

// The unsigned subtraction stays correct across a tick wrap: a CycleStart of 4294967000 and a t of
// 200 give 496 ms. Stamp restarts the Connected state's timing from the end of the cycle.
void TQV6v3Internal::EndCycle(std::uint32_t t) {
    Owner->DoDebug(0, "Operace Monitoring trvala " + std::to_string(static_cast<std::uint32_t>(t - CycleStart)) +
                          " ms");
    Owner->DoChangeMonitoring(false);
    SetState(S::Connected);
    Stamp = t;
}

void TQV6v3Internal::Monitoring(std::uint32_t t, std::string_view f, bool& again) {
    switch (GetState()) {
        case S::MonitorStart:
            // Resetting every PollAge to 0 makes all items equally due. SchedulePolls treats a
            // minimum age above 0 as "every item polled this cycle".
            if (MonInfoLoaded) {
                PollSlots.assign(PollWindow(), {});
                EndSent = false;
                for (auto& item : Owner3->MonitoringItems) item->PollAge = 0;
                SetState(S::MonitorCycle);
                Stamp = t;
            } else {
                // Without the information block there are no items to poll, so it is fetched
                // first. InfoDone then returns here.
                SetState(S::InfoBeginMode);
            }
            again = true;
            return;
        case S::InfoBeginMode:
            if (!Owner->GetMonitoringRequest()) {
                SetState(S::CloseExchange);
            } else if (OverModem() || IsReply(f, qvcmd::BeginMode)) {
                MonInfoFetched = 0;
                MonInfo.assign(MonInfoLength, 0);
                TransferSlots.assign(TransferWindow(), {});
                SetState(S::InfoBlocks);
                again = true;
            } else if (Elapsed(ReplyTimeout(), t)) {
                SendBeginMode(0x00);
                Stamp = t;
            }
            return;
        case S::InfoBlocks: {
            // The address comes low byte first: p[1]=0x1C and p[2]=0x00 give 28. Data start at
            // p[3]. Bytes that would fall past the buffer are dropped.
            if (IsReply(f, qvcmd::ReadBlock, 9) && AreaIs(f, qvareaMonitoring)) {
                const auto p = DecodeParams(f);
                const std::size_t address = p[1] + 256u * p[2];
                FreeSlot(static_cast<std::int32_t>(address));
                for (std::size_t k = 3; k < p.size() && address + k - 3 < MonInfo.size(); ++k)
                    MonInfo[address + k - 3] = p[k];
            }
            const bool complete = RunWindow(
                t, ReplyTimeout(), Owner->GetMonitoringRequest(),
                [&](TransferSlot& s) {
                    // Hands out at most kReadBlock bytes from the current fetch position, with the
                    // count clamped at 0 once the end is reached. With a length of 49 the first
                    // slot gets 0/28, the second 28/21, and any later slot 49/0.
                    s.count = std::max(0, std::min(kReadBlock, MonInfoLength - MonInfoFetched));
                    s.address = MonInfoFetched;
                    MonInfoFetched += s.count;
                },
                [&](TransferSlot& s) { SendReadBlock(qvareaMonitoring, s); });
            if (!complete) return;
            // If the request is withdrawn, InfoDone leads back through MonitorStart to
            // InfoBeginMode, which closes the exchange.
            if (Owner->GetMonitoringRequest()) {
                Retries = 4;
                Ask(t, S::InfoSum, [&] { SendGetSum(qvareaMonitoring, MonInfoFetched); });
            } else {
                SetState(S::InfoDone);
            }
            return;
        }
        case S::InfoSum:
            if (!Owner->GetMonitoringRequest()) {
                SetState(S::CloseExchange);
                return;
            }
            // A frame too short to hold sum digits counts as no reply. After the retries run out,
            // InfoDone restarts the whole fetch, because MonInfoLoaded is still false.
            if (f.size() < 9) {
                if (Elapsed(ReplyTimeout(), t))
                    AskAgainOrGiveUp(t, [&] { SendGetSum(qvareaMonitoring, MonInfoFetched); },
                                     [&] { SetState(S::InfoDone); });
                return;
            }
            if (IsReply(f, qvcmd::GetSum) && AreaIs(f, qvareaMonitoring)) {
                const std::string sum = MonInfoSum();
                if (SumDigitsMatch(f, SumDigitsPos(2), sum)) {
                    // The old items go before parsing, but the block stays so it can be parsed.
                    ClearMonInfo(false);
                    TMonInfoParse parsed = ParseMonInfo(MonInfo, sum);
                    // For this one sum and length, the items keep what was parsed from the
                    // received block. The stored block and its length are replaced by the built-in
                    // block, which the next MonInfoSum then covers.
                    if (sum == "04A5" && MonInfoLength == 49) {
                        const auto block = BuiltInMonInfoBlock();
                        MonInfo.assign(block.begin(), block.end());
                        MonInfoLength = static_cast<std::uint16_t>(block.size());
                    }
                    Owner3->MonitoringItems = std::move(parsed.Items);
                    AutoStateItem = parsed.AutoStateItem;
                    AutoSubStateItem = parsed.AutoSubStateItem;
                    SignalItem = parsed.SignalItem;
                    OperatorItem = parsed.OperatorItem;
                    SetState(S::InfoDone);
                    MonInfoLoaded = true;
                    Owner->DoChangeMonitoring(true);
                } else {
                    // A sum mismatch also goes through InfoDone and so refetches the block.
                    SetState(S::InfoDone);
                    again = true;
                }
            }
            return;
        case S::InfoDone:
            SetState(S::MonitorStart);
            again = true;
            return;
        case S::MonitorCycle:
            break;
        // A state that does not belong to monitoring falls back to Connected.
        default:
            SetState(S::Connected);
            return;
    }

    // State 16: the monitoring cycle.
    if (IsReply(f, qvcmd::EndExchange)) {
        // On a direct link, only the device's EndExchange reply ends the cycle.
        EndCycle(t);
        again = true;
        return;
    }
    if (IsFrame(f, qvcmd::ErrorReply, 5)) {
        Stamp = t;
        // Failed command, error code, then the group and index of the request.
        const auto p = DecodeParams(f);
        // A rejected poll frees its slot. The items it named already have raised ages, so the
        // scheduler moves on to others.
        if (p.size() >= 4 && p[0] == qvcmd::PollValues)
            for (auto& s : PollSlots)
                if (s.state == 1 && s.group == p[2] && s.index == p[3]) s.state = 0;
    }
    if (IsReply(f, qvcmd::SetOutputs, 9)) {
        Stamp = t;
        const auto p = DecodeParams(f);
        for (auto& s : PollSlots)
            if (s.state == 1 && !s.request.empty() && s.group == p[1] && s.index == p[2]) {
                // An output slot holds a single item, so this confirms that item once.
                for (unsigned k = 0; k < s.count; ++k) ConfirmOutputRequest(s.group, s.index);
                s.state = 0;
            }
    }
    // Only the first waiting read slot that matches takes the reply.
    if (IsReply(f, qvcmd::PollValues, 11)) {
        Stamp = t;
        const auto p = DecodeParams(f);
        for (auto& s : PollSlots) {
            if (s.state != 1 || !s.request.empty() || s.group != p[1] || s.index != p[2]) continue;
            std::size_t pos = 3;
            const double now = LocalNow();
            // No more values than were asked for.
            while (pos < p.size() && s.count > 0 && UpdateItemValue(s.group, s.index, pos, p, now)) {
                ++s.index;
                --s.count;
            }
            // A short reply leaves the rest to be sent again from the advanced index. For example,
            // a slot at group 2, index 5, count 3 that gets two values becomes index 7, count 1,
            // state 2.
            s.state = s.count != 0 ? 2 : 0;
            break;
        }
    }
    // Late slots go to state 2. The sending pass of SchedulePolls sends them again, because they
    // keep their group.
    for (auto& s : PollSlots)
        if (s.state == 1 && TicksElapsed(s.sent, ReplyTimeout(), t)) s.state = 2;
    // Once the request is withdrawn, EndExchange goes out once and no further polls are sent. If
    // its reply does not come within ReplyTimeout, the engine returns to Connected anyway.
    if (!Owner->GetMonitoringRequest() && !EndSent) {
        EndSent = true;
        Stamp = t;
        SendEndExchange();
    }
    if (EndSent) {
        if (Elapsed(ReplyTimeout(), t)) SetState(S::Connected);
        return;
    }
    SchedulePolls(t);
}

// PollAge orders the polling, lowest first. An item gets the next highest age when it is polled,
// so each cycle reaches every item before repeating one.
void TQV6v3Internal::SchedulePolls(std::uint32_t t) {
    auto& items = Owner3->MonitoringItems;
    std::int32_t maxAge = 0, minAge = INT32_MAX;
    for (const auto& item : items) {
        maxAge = std::max(maxAge, item->PollAge);
        minAge = std::min(minAge, item->PollAge);
    }
    // Outputs to be set come first.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (auto* v = (*it)->Value3(); v && v->HasRequest()) (*it)->PollAge = --minAge;

    // State-2 slots keep their assignment and are skipped here. A free slot stays unassigned
    // (group 255) when nothing is due.
    for (auto& s : PollSlots) {
        if (s.state != 0) continue;
        s.group = 255;
        if (minAge > 0) continue;
        for (auto& itemPtr : items) {
            auto& item = static_cast<TQV6v3_Monitoring&>(*itemPtr);
            if (item.PollAge != minAge) continue;
            // The first due item opens the slot. A taken output request sends only that item and
            // resets its age to 0, which puts it back among the items still to be read this cycle.
            if (s.group == 255) {
                s.group = item.Group;
                s.index = static_cast<std::uint8_t>(item.Index);
                s.count = 1;
                auto* v = item.Value3();
                if (v && v->TakeRequest()) {
                    v->GetRequestBytes(s.request);
                    ++maxAge;
                    item.PollAge = 0;
                    break;  // an output set concerns one item
                }
                s.request.clear();
                ++maxAge;
                item.PollAge = maxAge;
            }
            // Later due items in the same group with the next index extend a read run, up to 8
            // items. Indexes 5, 6 and 7 listed in that order give count 3. The opening item itself
            // has diff 0, which never matches count 1.
            const std::int32_t diff = item.Index - s.index;
            if (s.group == item.Group && diff == s.count && diff < 8) {
                s.count = static_cast<std::uint8_t>(diff + 1);
                item.PollAge = maxAge;
            }
        }
        // Recomputed so that the next free slot takes the next due items.
        minAge = INT32_MAX;
        for (const auto& item : items) minAge = std::min(minAge, item->PollAge);
    }

    bool outputOutstanding = false;
    for (std::size_t n = 0; n < PollSlots.size(); ++n) {
        auto& s = PollSlots[n];
        if (s.state == 1) {
            if (!s.request.empty()) outputOutstanding = true;
            continue;
        }
        if (s.group == 255) continue;
        s.state = 1;
        s.sent = t;
        if (!s.request.empty()) {
            // The slot's number is added to the first parameter byte, 0x60 for an output set and
            // 0x50 for a read.
            std::vector<std::uint8_t> p = {static_cast<std::uint8_t>(0x60 + n), s.group, s.index};
            p.insert(p.end(), s.request.begin(), s.request.end());
            SendCommand(qvcmd::SetOutputs, p);
            outputOutstanding = true;
        } else {
            const std::uint8_t p[4] = {static_cast<std::uint8_t>(0x50 + n), s.group, s.index, s.count};
            SendCommand(qvcmd::PollValues, p);
        }
    }

    // Stamp is renewed by the cycle's start and by each reply, so this timeout measures silence
    // within the cycle.
    if (Elapsed(CycleTimeout(), t)) {
        EndSent = true;
        Stamp = t;
        SendEndExchange();
        return;
    }
    // The cycle goes on while items are still due or an output awaits confirmation.
    if (minAge <= 0 || outputOutstanding) return;
    // Over a modem no EndExchange is used: the cycle ends locally once no slot is waiting.
    if (OverModem()) {
        const bool waiting = std::any_of(PollSlots.begin(), PollSlots.end(), [](const PollSlot& s) {
            return s.state == 1;
        });
        if (!waiting) EndCycle(t);
        return;
    }
    // On a direct link the cycle ends when the EndExchange reply comes back, through the check at
    // the start of the cycle state.
    EndSent = true;
    Stamp = t;
    SendEndExchange();
}

void TQV6v3Internal::GetMonitoringText(int column, int row, std::string& text) {
    text.clear();
    // Column 0 holds the row captions. The defaults with accented letters are encoded in code page
    // 1250.
    if (column == 0) {
        switch (row) {
            case 0: text = Owner->TranslateMonitoring("AutoState", "Stav automatu"); return;
            case 1: text = Owner->TranslateMonitoring("SignalStrength", Cp1250(U"Síla signálu")); return;
            case 2: text = Owner->TranslateMonitoring("BasicConf", Cp1250(U"Základní nastavení")); return;
            case 3: text = Owner->TranslateMonitoring("MainConf", Cp1250(U"Hlavní nastavení")); return;
            case 4: text = Owner->TranslateMonitoring("Operator", Cp1250(U"GSM operátor")); return;
            default: text = "[???]"; return;
        }
    }
    // Column 2 gets the translated state/substate pair and column 4 the raw pair. Other columns
    // stay empty.
    auto autoState = [&](const std::string& a, const std::string& b) {
        if (column == 4) text = a + "/" + b;
        if (column == 2) text = Owner->TranslateMonitoring("AutoState_" + a + "_" + b, a + "/" + b);
    };
    if (row == 0 && AutoStateItem && AutoSubStateItem) return autoState(ItemText(AutoStateItem), ItemText(AutoSubStateItem));
    if (row == 1 && SignalItem) {
        if (column == 2 || column == 4) {
            // A signal item whose value is not a read-only byte shows as 0 %.
            const auto* v = dynamic_cast<const TQvUniversal_Monitoring_ROByte*>(SignalItem->Value.get());
            text = SignalText(v ? v->Value : 0);
        }
        return;
    }
    if (row == 4 && OperatorItem) {
        if (column == 2) {
            text = ItemText(OperatorItem);
            if (text.empty()) text.assign(1, '?');
        }
        return;
    }
    const TQvBytes& s = DeviceStatus;
    // Rows without an item fall back to the last status frame, which is used only when its first
    // byte is 0.
    if (s.empty() || s[0] != 0) {
        if (column == 2) text.assign(1, '?');
        return;
    }
    switch (row) {
        case 0:
            if (s.size() <= 2)
                text.assign(1, '?');
            else
                autoState(Hex2(s[2]), Hex2(s[1]));
            return;
        case 1:
            if (s.size() <= 3)
                text.assign(1, '?');
            else if (column == 2 || column == 4)
                text = SignalText(s[3]);
            return;
        case 2:
        case 3:
            if (column != 2) return;
            if (s.size() <= 4)
                text.assign(1, '?');
            else if (s[4] & (row == 2 ? 1 : 2))
                text = Owner->TranslateMonitoring("Error", "Chyba!");
            else
                text = Owner->TranslateMonitoring("OK", "OK");
            return;
        // Row 4 has no status byte, so it stays empty without an operator item.
        default:
            return;
    }
}

}  // namespace qv
