// The golden configuration of the 19-D3-82 family: a configuration file
// typed by hand that gives every element a value unlike its neighbours'
// (texts of alternating lengths, flags that differ from the flag beside
// them in the file and in memory, levels that differ from the level beside
// them), and the memory images the field tables give for it, typed with
// the address of every piece. The customer variant takes the same files,
// the version-1 maps nearly the same (golden_qva37.h); their images show
// what they keep out of them.
//
// Texts: a two-letter tag of the group and the channel's number, with "-"
// before the even numbers ("DN1", "DN-2", ...), so that every text differs
// from the one beside it in memory in its length too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/devices/kit/golden_image.h"

namespace qv::test {

// ---------------------------------------------------------------- the file

// The texts of a group of the golden configuration.
inline std::vector<std::string> R3GoldenTexts(const std::string& tag, int count) {
    std::vector<std::string> texts;
    for (int n = 1; n <= count; ++n) texts.push_back(tag + (n % 2 == 0 ? "-" : "") + std::to_string(n));
    return texts;
}

// Option byte A 0x54 (bits 2, 4, 6), byte B 0x80 (0x82 in 3.x: bit 1 too),
// the validity period 5 days (171). The version-1 maps get the two bits of
// byte A they do not know set as well.
inline std::string R3GoldenGeneralXml(bool qva37 = false) {
    const std::string unknownToQva37 = qva37 ? "True" : "False";
    return R"(    <General>
      <SendNotAuthToT0>)" + unknownToQva37 + R"(</SendNotAuthToT0>
      <SendStateToT0>True</SendStateToT0>
      <SendSwitchReport>False</SendSwitchReport>
      <SendPowerReport>True</SendPowerReport>
      <PowerSaveMode>)" + unknownToQva37 + R"(</PowerSaveMode>
      <SuppresLeadingZeros>True</SuppresLeadingZeros>
      <EnablePowerSave>True</EnablePowerSave>
      <OutsOffOnPowerSave>False</OutsOffOnPowerSave>
      <AuthenticationByPIN>True</AuthenticationByPIN>
      <ValidityPeriod>5</ValidityPeriod>
      <InitStrings>
        <StationName>Golden19</StationName>
        <PIN>2468</PIN>
        <SCA>+420603052000</SCA>
        <MsgOnPowerUp>Mains on</MsgOnPowerUp>
        <MsgOnPowerDown>Mains failed</MsgOnPowerDown>
        <MsgOnSwitchOn>Started</MsgOnSwitchOn>
        <MsgOnSwitchOff>Stopping now</MsgOnSwitchOff>
      </InitStrings>
      <AllPhonesInternational>True</AllPhonesInternational>
    </General>
)";
}

// In the state message 0x93, L->H 0x4E, H->L 0xB1, negate 0x26 (bit i:
// input i + 1). StateX is not in the 3.x memory.
inline constexpr const char* kR3GoldenInputsXml = R"(    <DigitalInputs>
      <DigitalInput name="1">
        <Name>DN1</Name>
        <StateL>DL1</StateL>
        <StateH>DH1</StateH>
        <StateX>DX1</StateX>
        <TextOnTransitionLH>DU1</TextOnTransitionLH>
        <TextOnTransitionHL>DD1</TextOnTransitionHL>
        <InStateMessage>True</InStateMessage>
        <SendOnTransitionLH>False</SendOnTransitionLH>
        <SendOnTransitionHL>True</SendOnTransitionHL>
        <Negate>False</Negate>
      </DigitalInput>
      <DigitalInput name="2">
        <Name>DN-2</Name>
        <StateL>DL-2</StateL>
        <StateH>DH-2</StateH>
        <StateX>DX-2</StateX>
        <TextOnTransitionLH>DU-2</TextOnTransitionLH>
        <TextOnTransitionHL>DD-2</TextOnTransitionHL>
        <InStateMessage>True</InStateMessage>
        <SendOnTransitionLH>True</SendOnTransitionLH>
        <SendOnTransitionHL>False</SendOnTransitionHL>
        <Negate>True</Negate>
      </DigitalInput>
      <DigitalInput name="3">
        <Name>DN3</Name>
        <StateL>DL3</StateL>
        <StateH>DH3</StateH>
        <StateX>DX3</StateX>
        <TextOnTransitionLH>DU3</TextOnTransitionLH>
        <TextOnTransitionHL>DD3</TextOnTransitionHL>
        <InStateMessage>False</InStateMessage>
        <SendOnTransitionLH>True</SendOnTransitionLH>
        <SendOnTransitionHL>False</SendOnTransitionHL>
        <Negate>True</Negate>
      </DigitalInput>
      <DigitalInput name="4">
        <Name>DN-4</Name>
        <StateL>DL-4</StateL>
        <StateH>DH-4</StateH>
        <StateX>DX-4</StateX>
        <TextOnTransitionLH>DU-4</TextOnTransitionLH>
        <TextOnTransitionHL>DD-4</TextOnTransitionHL>
        <InStateMessage>False</InStateMessage>
        <SendOnTransitionLH>True</SendOnTransitionLH>
        <SendOnTransitionHL>False</SendOnTransitionHL>
        <Negate>False</Negate>
      </DigitalInput>
      <DigitalInput name="5">
        <Name>DN5</Name>
        <StateL>DL5</StateL>
        <StateH>DH5</StateH>
        <StateX>DX5</StateX>
        <TextOnTransitionLH>DU5</TextOnTransitionLH>
        <TextOnTransitionHL>DD5</TextOnTransitionHL>
        <InStateMessage>True</InStateMessage>
        <SendOnTransitionLH>False</SendOnTransitionLH>
        <SendOnTransitionHL>True</SendOnTransitionHL>
        <Negate>False</Negate>
      </DigitalInput>
      <DigitalInput name="6">
        <Name>DN-6</Name>
        <StateL>DL-6</StateL>
        <StateH>DH-6</StateH>
        <StateX>DX-6</StateX>
        <TextOnTransitionLH>DU-6</TextOnTransitionLH>
        <TextOnTransitionHL>DD-6</TextOnTransitionHL>
        <InStateMessage>False</InStateMessage>
        <SendOnTransitionLH>False</SendOnTransitionLH>
        <SendOnTransitionHL>True</SendOnTransitionHL>
        <Negate>True</Negate>
      </DigitalInput>
      <DigitalInput name="7">
        <Name>DN7</Name>
        <StateL>DL7</StateL>
        <StateH>DH7</StateH>
        <StateX>DX7</StateX>
        <TextOnTransitionLH>DU7</TextOnTransitionLH>
        <TextOnTransitionHL>DD7</TextOnTransitionHL>
        <InStateMessage>False</InStateMessage>
        <SendOnTransitionLH>True</SendOnTransitionLH>
        <SendOnTransitionHL>False</SendOnTransitionHL>
        <Negate>False</Negate>
      </DigitalInput>
      <DigitalInput name="8">
        <Name>DN-8</Name>
        <StateL>DL-8</StateL>
        <StateH>DH-8</StateH>
        <StateX>DX-8</StateX>
        <TextOnTransitionLH>DU-8</TextOnTransitionLH>
        <TextOnTransitionHL>DD-8</TextOnTransitionHL>
        <InStateMessage>True</InStateMessage>
        <SendOnTransitionLH>False</SendOnTransitionLH>
        <SendOnTransitionHL>True</SendOnTransitionHL>
        <Negate>False</Negate>
      </DigitalInput>
    </DigitalInputs>
)";

// In the state message 0x69, negate 0x96 (bit i: output i + 1); a pulse
// length each, which 1.x and 2.x take only for output 1.
inline constexpr const char* kR3GoldenOutputs14Xml = R"(      <DigitalOutput name="1">
        <Name>ON1</Name>
        <StateL>OL1</StateL>
        <StateH>OH1</StateH>
        <Impulse>OI1</Impulse>
        <InStateMessage>True</InStateMessage>
        <PulseLength>3,7</PulseLength>
        <Negate>False</Negate>
      </DigitalOutput>
      <DigitalOutput name="2">
        <Name>ON-2</Name>
        <StateL>OL-2</StateL>
        <StateH>OH-2</StateH>
        <Impulse>OI-2</Impulse>
        <InStateMessage>False</InStateMessage>
        <PulseLength>1,2</PulseLength>
        <Negate>True</Negate>
      </DigitalOutput>
      <DigitalOutput name="3">
        <Name>ON3</Name>
        <StateL>OL3</StateL>
        <StateH>OH3</StateH>
        <Impulse>OI3</Impulse>
        <InStateMessage>False</InStateMessage>
        <PulseLength>9,9</PulseLength>
        <Negate>True</Negate>
      </DigitalOutput>
      <DigitalOutput name="4">
        <Name>ON-4</Name>
        <StateL>OL-4</StateL>
        <StateH>OH-4</StateH>
        <Impulse>OI-4</Impulse>
        <InStateMessage>True</InStateMessage>
        <PulseLength>0,4</PulseLength>
        <Negate>False</Negate>
      </DigitalOutput>
)";
inline constexpr const char* kR3GoldenOutputs58Xml = R"(      <DigitalOutput name="5">
        <Name>ON5</Name>
        <StateL>OL5</StateL>
        <StateH>OH5</StateH>
        <Impulse>OI5</Impulse>
        <InStateMessage>False</InStateMessage>
        <PulseLength>5,1</PulseLength>
        <Negate>True</Negate>
      </DigitalOutput>
      <DigitalOutput name="6">
        <Name>ON-6</Name>
        <StateL>OL-6</StateL>
        <StateH>OH-6</StateH>
        <Impulse>OI-6</Impulse>
        <InStateMessage>True</InStateMessage>
        <PulseLength>0,8</PulseLength>
        <Negate>False</Negate>
      </DigitalOutput>
      <DigitalOutput name="7">
        <Name>ON7</Name>
        <StateL>OL7</StateL>
        <StateH>OH7</StateH>
        <Impulse>OI7</Impulse>
        <InStateMessage>True</InStateMessage>
        <PulseLength>6,6</PulseLength>
        <Negate>False</Negate>
      </DigitalOutput>
      <DigitalOutput name="8">
        <Name>ON-8</Name>
        <StateL>OL-8</StateL>
        <StateH>OH-8</StateH>
        <Impulse>OI-8</Impulse>
        <InStateMessage>False</InStateMessage>
        <PulseLength>2,3</PulseLength>
        <Negate>True</Negate>
      </DigitalOutput>
)";

// Mention the state 0xA3, the value 0x5C, M->L 0x1B, L->M 0xE4, H->M 0x72,
// M->H 0x8D, invert ("Negate") 0x61; the levels as a range table shows
// them: level 1, hysteresis 1, level 2, hysteresis 2 of each input. The
// word inputs of 2.x name the two mentions "ValueInState" and
// "MentionInState".
using TR3GoldenLevels = std::array<std::array<const char*, 4>, 8>;
inline std::string R3GoldenAnalogueXml(const TR3GoldenLevels& levels, bool words) {
    std::string xml = R"(    <AnalogInputs>
      <AnalogInput name="1">
        <TextOnTransitionLM>lm1</TextOnTransitionLM>
        <TextOnTransitionML>ml1</TextOnTransitionML>
        <TextOnTransitionMH>mh1</TextOnTransitionMH>
        <TextOnTransitionHM>hm1</TextOnTransitionHM>
        <InStateMessage>False</InStateMessage>
        <InStateMessageState>True</InStateMessageState>
        <Name>AN1</Name>
        <Negate>True</Negate>
        <StateL>AL1</StateL>
        <SendOnTransitionLM>False</SendOnTransitionLM>
        <SendOnTransitionML>True</SendOnTransitionML>
        <Level1>@00</Level1>
        <Hyst1>@01</Hyst1>
        <StateM>AM1</StateM>
        <SendOnTransitionMH>True</SendOnTransitionMH>
        <SendOnTransitionHM>False</SendOnTransitionHM>
        <Level2>@02</Level2>
        <Hyst2>@03</Hyst2>
        <StateH>AH1</StateH>
      </AnalogInput>
      <AnalogInput name="2">
        <TextOnTransitionLM>lm-2</TextOnTransitionLM>
        <TextOnTransitionML>ml-2</TextOnTransitionML>
        <TextOnTransitionMH>mh-2</TextOnTransitionMH>
        <TextOnTransitionHM>hm-2</TextOnTransitionHM>
        <InStateMessage>False</InStateMessage>
        <InStateMessageState>True</InStateMessageState>
        <Name>AN-2</Name>
        <Negate>False</Negate>
        <StateL>AL-2</StateL>
        <SendOnTransitionLM>False</SendOnTransitionLM>
        <SendOnTransitionML>True</SendOnTransitionML>
        <Level1>@10</Level1>
        <Hyst1>@11</Hyst1>
        <StateM>AM-2</StateM>
        <SendOnTransitionMH>False</SendOnTransitionMH>
        <SendOnTransitionHM>True</SendOnTransitionHM>
        <Level2>@12</Level2>
        <Hyst2>@13</Hyst2>
        <StateH>AH-2</StateH>
      </AnalogInput>
      <AnalogInput name="3">
        <TextOnTransitionLM>lm3</TextOnTransitionLM>
        <TextOnTransitionML>ml3</TextOnTransitionML>
        <TextOnTransitionMH>mh3</TextOnTransitionMH>
        <TextOnTransitionHM>hm3</TextOnTransitionHM>
        <InStateMessage>True</InStateMessage>
        <InStateMessageState>False</InStateMessageState>
        <Name>AN3</Name>
        <Negate>False</Negate>
        <StateL>AL3</StateL>
        <SendOnTransitionLM>True</SendOnTransitionLM>
        <SendOnTransitionML>False</SendOnTransitionML>
        <Level1>@20</Level1>
        <Hyst1>@21</Hyst1>
        <StateM>AM3</StateM>
        <SendOnTransitionMH>True</SendOnTransitionMH>
        <SendOnTransitionHM>False</SendOnTransitionHM>
        <Level2>@22</Level2>
        <Hyst2>@23</Hyst2>
        <StateH>AH3</StateH>
      </AnalogInput>
      <AnalogInput name="4">
        <TextOnTransitionLM>lm-4</TextOnTransitionLM>
        <TextOnTransitionML>ml-4</TextOnTransitionML>
        <TextOnTransitionMH>mh-4</TextOnTransitionMH>
        <TextOnTransitionHM>hm-4</TextOnTransitionHM>
        <InStateMessage>True</InStateMessage>
        <InStateMessageState>False</InStateMessageState>
        <Name>AN-4</Name>
        <Negate>False</Negate>
        <StateL>AL-4</StateL>
        <SendOnTransitionLM>False</SendOnTransitionLM>
        <SendOnTransitionML>True</SendOnTransitionML>
        <Level1>@30</Level1>
        <Hyst1>@31</Hyst1>
        <StateM>AM-4</StateM>
        <SendOnTransitionMH>True</SendOnTransitionMH>
        <SendOnTransitionHM>False</SendOnTransitionHM>
        <Level2>@32</Level2>
        <Hyst2>@33</Hyst2>
        <StateH>AH-4</StateH>
      </AnalogInput>
      <AnalogInput name="5">
        <TextOnTransitionLM>lm5</TextOnTransitionLM>
        <TextOnTransitionML>ml5</TextOnTransitionML>
        <TextOnTransitionMH>mh5</TextOnTransitionMH>
        <TextOnTransitionHM>hm5</TextOnTransitionHM>
        <InStateMessage>True</InStateMessage>
        <InStateMessageState>False</InStateMessageState>
        <Name>AN5</Name>
        <Negate>False</Negate>
        <StateL>AL5</StateL>
        <SendOnTransitionLM>False</SendOnTransitionLM>
        <SendOnTransitionML>True</SendOnTransitionML>
        <Level1>@40</Level1>
        <Hyst1>@41</Hyst1>
        <StateM>AM5</StateM>
        <SendOnTransitionMH>False</SendOnTransitionMH>
        <SendOnTransitionHM>True</SendOnTransitionHM>
        <Level2>@42</Level2>
        <Hyst2>@43</Hyst2>
        <StateH>AH5</StateH>
      </AnalogInput>
      <AnalogInput name="6">
        <TextOnTransitionLM>lm-6</TextOnTransitionLM>
        <TextOnTransitionML>ml-6</TextOnTransitionML>
        <TextOnTransitionMH>mh-6</TextOnTransitionMH>
        <TextOnTransitionHM>hm-6</TextOnTransitionHM>
        <InStateMessage>False</InStateMessage>
        <InStateMessageState>True</InStateMessageState>
        <Name>AN-6</Name>
        <Negate>True</Negate>
        <StateL>AL-6</StateL>
        <SendOnTransitionLM>True</SendOnTransitionLM>
        <SendOnTransitionML>False</SendOnTransitionML>
        <Level1>@50</Level1>
        <Hyst1>@51</Hyst1>
        <StateM>AM-6</StateM>
        <SendOnTransitionMH>False</SendOnTransitionMH>
        <SendOnTransitionHM>True</SendOnTransitionHM>
        <Level2>@52</Level2>
        <Hyst2>@53</Hyst2>
        <StateH>AH-6</StateH>
      </AnalogInput>
      <AnalogInput name="7">
        <TextOnTransitionLM>lm7</TextOnTransitionLM>
        <TextOnTransitionML>ml7</TextOnTransitionML>
        <TextOnTransitionMH>mh7</TextOnTransitionMH>
        <TextOnTransitionHM>hm7</TextOnTransitionHM>
        <InStateMessage>True</InStateMessage>
        <InStateMessageState>False</InStateMessageState>
        <Name>AN7</Name>
        <Negate>True</Negate>
        <StateL>AL7</StateL>
        <SendOnTransitionLM>True</SendOnTransitionLM>
        <SendOnTransitionML>False</SendOnTransitionML>
        <Level1>@60</Level1>
        <Hyst1>@61</Hyst1>
        <StateM>AM7</StateM>
        <SendOnTransitionMH>False</SendOnTransitionMH>
        <SendOnTransitionHM>True</SendOnTransitionHM>
        <Level2>@62</Level2>
        <Hyst2>@63</Hyst2>
        <StateH>AH7</StateH>
      </AnalogInput>
      <AnalogInput name="8">
        <TextOnTransitionLM>lm-8</TextOnTransitionLM>
        <TextOnTransitionML>ml-8</TextOnTransitionML>
        <TextOnTransitionMH>mh-8</TextOnTransitionMH>
        <TextOnTransitionHM>hm-8</TextOnTransitionHM>
        <InStateMessage>False</InStateMessage>
        <InStateMessageState>True</InStateMessageState>
        <Name>AN-8</Name>
        <Negate>False</Negate>
        <StateL>AL-8</StateL>
        <SendOnTransitionLM>True</SendOnTransitionLM>
        <SendOnTransitionML>False</SendOnTransitionML>
        <Level1>@70</Level1>
        <Hyst1>@71</Hyst1>
        <StateM>AM-8</StateM>
        <SendOnTransitionMH>True</SendOnTransitionMH>
        <SendOnTransitionHM>False</SendOnTransitionHM>
        <Level2>@72</Level2>
        <Hyst2>@73</Hyst2>
        <StateH>AH-8</StateH>
      </AnalogInput>
    </AnalogInputs>
)";
    // "@ik": level k of input i.
    for (std::size_t i = 0; i < 8; ++i) {
        for (std::size_t k = 0; k < 4; ++k) {
            const std::string mark = "@" + std::to_string(i) + std::to_string(k);
            xml.replace(xml.find(mark), mark.size(), levels[i][k]);
        }
    }
    const std::pair<std::string, std::string> replaced[] = {{"InStateMessageState>", "MentionInState>"},
                                                            {"InStateMessage>", "ValueInState>"}};
    for (const auto& [from, to] : replaced) {
        for (std::size_t at = xml.find(from); words && at != std::string::npos; at = xml.find(from, at)) {
            xml.replace(at, from.size(), to);
        }
    }
    return xml;
}

// The levels on the built-in ranges: table A of 1.x, 3.x and the A2-D3-80
// map (volts, milliamperes, degrees), table W of 2.x (words), table K of
// the A3-D3-80 map. Raw bytes (A, K): level 1 33 40 4D 52 5C 66 73 79,
// hysteresis 1 05 08 0A 0D 0F 12 14 17, level 2 D9 D1 E6 E0 D6 CC BF B9,
// hysteresis 2 1C 1A 17 14 12 0F 0D 0A.
inline constexpr TR3GoldenLevels kR3GoldenLevelsA = {{
    {"2,0 V", "0,2 V", "8,5 V", "1,1 V"},
    {"2,5 V", "0,3 V", "8,2 V", "1,0 V"},
    {"3,0 V", "0,4 V", "9,0 V", "0,9 V"},
    {"6,4 mA", "1,0 mA", "17,6 mA", "1,6 mA"},
    {"7,2 mA", "1,2 mA", "16,8 mA", "1,4 mA"},
    {"40 °C", "7 °C", "80 °C", "6 °C"},
    {"45 °C", "8 °C", "75 °C", "5 °C"},
    {"13,0 V", "2,5 V", "20,0 V", "1,1 V"},
}};
inline constexpr TR3GoldenLevels kR3GoldenLevelsK = {{
    {"20 °C", "2 °C", "85 °C", "11 °C"},
    {"25 °C", "3 °C", "82 °C", "10 °C"},
    {"30 °C", "4 °C", "90 °C", "9 °C"},
    {"32 °C", "5 °C", "88 °C", "8 °C"},
    {"3,6 V", "0,6 V", "8,4 V", "0,7 V"},
    {"4,0 V", "0,7 V", "8,0 V", "0,6 V"},
    {"4,5 V", "0,8 V", "7,5 V", "0,5 V"},
    {"13,0 V", "2,5 V", "20,0 V", "1,1 V"},
}};
inline constexpr TR3GoldenLevels kR3GoldenLevelsW = {{
    {"-10,5 °C", "1,5 °C", "25,3 °C", "2,2 °C"},
    {"2,5 V", "0,3 V", "7,5 V", "0,6 V"},
    {"3,2 V", "0,4 V", "6,8 V", "0,5 V"},
    {"5,5 mA", "0,9 mA", "14,5 mA", "1,1 mA"},
    {"6,2 mA", "1,3 mA", "17,0 mA", "0,7 mA"},
    {"-5,2 °C", "0,8 °C", "41,1 °C", "3,1 °C"},
    {"12,8 °C", "1,7 °C", "63,2 °C", "2,6 °C"},
    {"5,5 V", "2,2 V", "22,0 V", "3,3 V"},
}};

inline constexpr const char* kR3GoldenCounterXml = R"(    <Counters>
      <Counter name="1">
        <Name>Count</Name>
        <InStateMessage>True</InStateMessage>
      </Counter>
    </Counters>
)";

// Accept commands 0x35, send events 0xCA (bit i: phone T(i + 1));
// international numbers and national ones by turns, the national ones
// shorter than the 8 digits that are given international form.
inline constexpr const char* kR3GoldenPhonesXml = R"(    <PhoneNumbers>
      <User name="T1">
        <Phone>+420601234567</Phone>
        <AcceptSMSFrom>True</AcceptSMSFrom>
        <SendEventsTo>False</SendEventsTo>
      </User>
      <User name="T2">
        <Phone>6031234</Phone>
        <AcceptSMSFrom>False</AcceptSMSFrom>
        <SendEventsTo>True</SendEventsTo>
      </User>
      <User name="T3">
        <Phone>+421905111222</Phone>
        <AcceptSMSFrom>True</AcceptSMSFrom>
        <SendEventsTo>False</SendEventsTo>
      </User>
      <User name="T4">
        <Phone>6045556</Phone>
        <AcceptSMSFrom>False</AcceptSMSFrom>
        <SendEventsTo>True</SendEventsTo>
      </User>
      <User name="T5">
        <Phone>+4916012345678</Phone>
        <AcceptSMSFrom>True</AcceptSMSFrom>
        <SendEventsTo>False</SendEventsTo>
      </User>
      <User name="T6">
        <Phone>6057778</Phone>
        <AcceptSMSFrom>True</AcceptSMSFrom>
        <SendEventsTo>False</SendEventsTo>
      </User>
      <User name="T7">
        <Phone>+46708251358</Phone>
        <AcceptSMSFrom>False</AcceptSMSFrom>
        <SendEventsTo>True</SendEventsTo>
      </User>
      <User name="T8">
        <Phone>6069990</Phone>
        <AcceptSMSFrom>False</AcceptSMSFrom>
        <SendEventsTo>True</SendEventsTo>
      </User>
    </PhoneNumbers>
)";

// 3.x: three users (the third shares the first one's prefix) and six
// events with users, in the order of their codes: L->H of input 1 (0),
// H->L of input 3 (5), M->H of analogue input 2 (0x45), M->L of analogue
// input 8 (0x5F), power up (0x82), switching off (0x85). The other events
// have none.
inline constexpr const char* kR3GoldenUsersXml = R"(    <GlobalUserList>
      <User globalID="0">
        <Name>Ann</Name>
        <Phone>+420601200300</Phone>
        <Prefix>P1</Prefix>
        <Code>1357</Code>
      </User>
      <User globalID="1">
        <Name>Bobby</Name>
        <Phone>602333444</Phone>
        <Prefix>Pre2</Prefix>
        <Code>24</Code>
      </User>
      <User globalID="2">
        <Name>Cy</Name>
        <Phone>+421905123456</Phone>
        <Prefix>P1</Prefix>
        <Code>680</Code>
      </User>
    </GlobalUserList>
    <Events>
      <Event id="0">
        <UserList>
          <User globalID="0"/>
        </UserList>
      </Event>
      <Event id="5">
        <UserList>
          <User globalID="2"/>
          <User globalID="1"/>
        </UserList>
      </Event>
      <Event id="69">
        <UserList>
          <User globalID="1"/>
        </UserList>
      </Event>
      <Event id="95">
        <UserList>
          <User globalID="0"/>
          <User globalID="2"/>
        </UserList>
      </Event>
      <Event id="130">
        <UserList>
          <User globalID="1"/>
          <User globalID="0"/>
        </UserList>
      </Event>
      <Event id="133">
        <UserList>
          <User globalID="2"/>
        </UserList>
      </Event>
    </Events>
)";

// The file of a device and version with its configuration.
inline std::string R3GoldenFile(const char* device, const char* name, const char* version,
                                const std::string& configuration) {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<EEPROMmap>
  <information>
    <Device>)") + device + "</Device>\n    <DeviceName>" + name + "</DeviceName>\n    <Version>" + version +
           "</Version>\n  </information>\n  <configuration>\n" + configuration + "  </configuration>\n</EEPROMmap>\n";
}

// The configuration of the 1.x and 2.x lines (the levels of their range
// table) and of 3.x.
inline std::string R3GoldenConfigurationV12(const TR3GoldenLevels& levels, bool words) {
    return R3GoldenGeneralXml() + kR3GoldenInputsXml + "    <DigitalOutputs>\n" + kR3GoldenOutputs14Xml +
           "    </DigitalOutputs>\n" + R3GoldenAnalogueXml(levels, words) + kR3GoldenCounterXml + kR3GoldenPhonesXml;
}
inline std::string R3GoldenConfigurationV3() {
    return R3GoldenGeneralXml() + kR3GoldenUsersXml + kR3GoldenInputsXml + "    <DigitalOutputs>\n" +
           kR3GoldenOutputs14Xml + "    </DigitalOutputs>\n" + R3GoldenAnalogueXml(kR3GoldenLevelsA, false) +
           kR3GoldenCounterXml;
}

inline std::string R3GoldenXmlV1() {
    return R3GoldenFile("19-D3-82", "RADOZ3", "1.7", R3GoldenConfigurationV12(kR3GoldenLevelsA, false));
}
inline std::string R3GoldenXmlV2() {
    return R3GoldenFile("19-D3-82", "RADOZ3", "2.0", R3GoldenConfigurationV12(kR3GoldenLevelsW, true));
}
inline std::string R3GoldenXmlV3() { return R3GoldenFile("19-D3-82", "RADOZ3", "3.0", R3GoldenConfigurationV3()); }

// ---------------------------------------------------------------- the images

// The phone numbers T1 .. T8 as semi-octet digit text: digit count, type of
// address (91 international, 81 national), the digits in pairs, second
// digit first, an odd last digit after an F.
inline std::vector<std::string> R3GoldenPhoneTexts() {
    return {"0C91246010325476",   "0781061332F4", "0C91249150112122", "0781065455F6",
            "0D91946110325476F8", "0781067577F8", "0B916407281553F8", "0781069699F0"};
}

// Where the lines differ in "eeOptions".
struct TR3GoldenOptions {
    int A, B, ValidityPeriod;     // 128, 129, 130
    int Accept, Send;             // 131, 132: the phones' bits
    int DoutInState, DoutNegate;  // 141, 142
    int Invert;                   // 182 (2.x: 214)
    std::vector<int> Pulses;      // 183 (2.x: 215) on, one an output
};

// The head's pointers from address 0 on, low byte first.
template <std::size_t N>
void R3GoldenPointers(TGoldenImage& g, const int (&at)[N]) {
    for (std::size_t k = 0; k < N; ++k) g.WordLH(static_cast<int>(2 * k), at[k]);
}

// "eeOptions" from 64 to the analogue inputs' bit bytes: 64 reserved, the
// option bytes, the bit bytes of the phones, inputs 1-8 (9-16 none: 0),
// outputs, the counter and the analogue inputs.
inline void R3GoldenOptionBits(TGoldenImage& g, const TR3GoldenOptions& o) {
    g.Zeros(64, 64)
        .Bytes(128, {o.A, o.B, o.ValidityPeriod})
        .Bytes(131, {o.Accept, o.Send})
        .Bytes(133, {0x93, 0x00})  // inputs in the state message
        .Bytes(135, {0x4E, 0x00})  // L->H
        .Bytes(137, {0xB1, 0x00})  // H->L
        .Bytes(139, {0x26, 0x00})  // negate
        .Bytes(141, {o.DoutInState, o.DoutNegate})
        .Bytes(143, {0x01})                                 // the counter in the state message
        .Bytes(144, {0xA3, 0x5C, 0x1B, 0xE4, 0x72, 0x8D});  // state, value, M->L, L->M, H->M, M->H
}

// The rest of "eeOptions" with byte levels (1.x, 3.x, the version-1 maps):
// the levels and hystereses 150-181, the invert byte, the pulse lengths from
// 183; then the 60 reserved bytes before the texts.
inline void R3GoldenOptionsBytes(TGoldenImage& g, const TR3GoldenOptions& o) {
    R3GoldenOptionBits(g, o);
    g.Bytes(150, {0x33, 0x40, 0x4D, 0x52, 0x5C, 0x66, 0x73, 0x79})   // level 1 of inputs 1-8
        .Bytes(158, {0xD9, 0xD1, 0xE6, 0xE0, 0xD6, 0xCC, 0xBF, 0xB9})  // level 2
        .Bytes(166, {0x05, 0x08, 0x0A, 0x0D, 0x0F, 0x12, 0x14, 0x17})  // hysteresis 1
        .Bytes(174, {0x1C, 0x1A, 0x17, 0x14, 0x12, 0x0F, 0x0D, 0x0A})  // hysteresis 2
        .Bytes(182, {o.Invert})
        .Bytes(183, o.Pulses)
        .Zeros(183 + static_cast<int>(o.Pulses.size()), 60);
}

// 2.x: words, low byte first, 150-213; the invert byte 214, the pulse
// lengths from 215, the 60 reserved bytes.
inline void R3GoldenOptionsWords(TGoldenImage& g, const TR3GoldenOptions& o) {
    R3GoldenOptionBits(g, o);
    g.Bytes(150, {0x97, 0xFF, 0x30, 0xF8, 0x60, 0xFA, 0xF8, 0xF8, 0x10, 0xFA, 0xCC, 0xFF, 0x80, 0x00, 0xA0, 0xF6})
        .Bytes(166, {0xFD, 0x00, 0xD0, 0x07, 0xA0, 0x05, 0x08, 0x07, 0xF0, 0x0A, 0x9B, 0x01, 0x78, 0x02, 0x60, 0x09})
        .Bytes(182, {0x0F, 0x00, 0xF0, 0x00, 0x40, 0x01, 0x68, 0x01, 0x08, 0x02, 0x08, 0x00, 0x11, 0x00, 0x80, 0x02})
        .Bytes(198, {0x16, 0x00, 0xE0, 0x01, 0x90, 0x01, 0xB8, 0x01, 0x18, 0x01, 0x1F, 0x00, 0x1A, 0x00, 0xC0, 0x03})
        .Bytes(214, {o.Invert})
        .Bytes(215, o.Pulses)
        .Zeros(215 + static_cast<int>(o.Pulses.size()), 60);
}

// 1.x and 2.x: the zero-terminated texts of the groups "eeDinNames" to
// "eeCntNames", each at the address its pointer holds.
inline void R3GoldenTextsV12(TGoldenImage& g, const int (&at)[21], int outputs) {
    g.Zelt(at[0], R3GoldenTexts("DN", 8))  // input names
        .Zelt(at[1], R3GoldenTexts("DH", 8))  // states H
        .Zelt(at[2], R3GoldenTexts("DL", 8))  // states L
        .Zelt(at[3], R3GoldenTexts("DX", 8))  // states X
        .Zelt(at[4], R3GoldenTexts("DU", 8))  // messages L->H
        .Zelt(at[5], R3GoldenTexts("DD", 8))  // messages H->L
        .Zelt(at[6], R3GoldenTexts("ON", outputs))  // output names
        .Zelt(at[7], R3GoldenTexts("OH", outputs))  // states H
        .Zelt(at[8], R3GoldenTexts("OL", outputs))  // states L
        .Zelt(at[9], R3GoldenTexts("OI", outputs))  // impulse texts
        .Zelt(at[10], R3GoldenTexts("AN", 8))  // analogue names
        .Zelt(at[11], R3GoldenTexts("AL", 8))  // states L, M, H
        .Zelt(at[12], R3GoldenTexts("AM", 8))
        .Zelt(at[13], R3GoldenTexts("AH", 8))
        .Zelt(at[14], R3GoldenTexts("ml", 8))  // messages M->L, L->M, H->M, M->H
        .Zelt(at[15], R3GoldenTexts("lm", 8))
        .Zelt(at[16], R3GoldenTexts("hm", 8))
        .Zelt(at[17], R3GoldenTexts("mh", 8))
        .Zelt(at[18], {"Count"});  // the counter's name
}

// The clock text a write takes on the test machine (module_rig.h).
inline constexpr const char* kR3GoldenClock = "24/03/15,13:46:00";

// 1.x: the groups from 247 (eight texts of 36 bytes, four of 18, the
// counter's 6, "eeInits" 90, the phones 122); 64 the options' pointer, 2
// reserved, the layout mark 130, 37, the checksum of 0-47, 13 reserved, the
// used length.
inline constexpr int kR3GoldenGroupsV1[21] = {247, 283, 319, 355, 391, 427, 463, 481, 499, 517, 535,
                                             571, 607, 643, 679, 715, 751, 787, 823, 829, 919};
inline std::vector<std::uint8_t> R3GoldenImageV1() {
    TGoldenImage g;
    R3GoldenPointers(g, kR3GoldenGroupsV1);
    g.Bytes(42, {0x40, 0x00, 0x00, 0x00, 0x82, 0x25, 0x4D}).Zeros(49, 13).Bytes(62, {0x04, 0x11});
    // Output 1's pulse length only: the others have no element.
    R3GoldenOptionsBytes(g, {0x54, 0x80, 0xAB, 0x35, 0xCA, 0x09, 0x06, 0x61, {0x25, 0x00, 0x00, 0x00}});
    R3GoldenTextsV12(g, kR3GoldenGroupsV1, 4);
    g.Zelt(829, {"Golden19", "2468", "+420603052000"})  // station, PIN, service centre
        .Bytes(857, {0x00})                             // the fixed 0
        .Zelt(858, {"Mains on", "Mains failed", "Started", "Stopping now", kR3GoldenClock})  // clock at 901
        .Zelt(919, R3GoldenPhoneTexts());
    return g.Image(1041);
}

// 2.x: the options 32 bytes longer, so every group 32 further; the mark 140.
inline constexpr int kR3GoldenGroupsV2[21] = {279, 315, 351, 387, 423, 459, 495, 513, 531, 549, 567,
                                             603, 639, 675, 711, 747, 783, 819, 855, 861, 951};
inline std::vector<std::uint8_t> R3GoldenImageV2() {
    TGoldenImage g;
    R3GoldenPointers(g, kR3GoldenGroupsV2);
    g.Bytes(42, {0x40, 0x00, 0x00, 0x00, 0x8C, 0x25, 0xFB}).Zeros(49, 13).Bytes(62, {0x04, 0x31});
    R3GoldenOptionsWords(g, {0x54, 0x80, 0xAB, 0x35, 0xCA, 0x09, 0x06, 0x61, {0x25, 0x00, 0x00, 0x00}});
    R3GoldenTextsV12(g, kR3GoldenGroupsV2, 4);
    g.Zelt(861, {"Golden19", "2468", "+420603052000"})
        .Bytes(889, {0x00})
        .Zelt(890, {"Mains on", "Mains failed", "Started", "Stopping now", kR3GoldenClock})  // clock at 933
        .Zelt(951, R3GoldenPhoneTexts());
    return g.Image(1073);
}

// 3.x from 247 to "eeInits" at 841: the length-prefixed texts of the
// inputs, their selections (L->H of input 1: user 0; H->L of input 3:
// users 2, 1), the outputs' and analogue inputs' texts, the analogue
// selections (M->H of input 2: user 1; M->L of input 8: users 0, 2), the
// counter's name and the user records (name, phone, prefix, code entries).
inline void R3GoldenTextsV3(TGoldenImage& g) {
    g.Hask(247, R3GoldenTexts("DN", 8))
        .Hask(283, R3GoldenTexts("DH", 8))
        .Hask(319, R3GoldenTexts("DL", 8))
        .Hask(355, R3GoldenTexts("DU", 8))
        .Hask(391, R3GoldenTexts("DD", 8))
        .Bytes(427, {0x00, 0xFF})
        .Bytes(429, {0x02, 0x01, 0xFF})
        .Hask(432, R3GoldenTexts("ON", 4))
        .Hask(450, R3GoldenTexts("OH", 4))
        .Hask(468, R3GoldenTexts("OL", 4))
        .Hask(486, R3GoldenTexts("OI", 4))
        .Hask(504, R3GoldenTexts("AN", 8))
        .Hask(540, R3GoldenTexts("AL", 8))
        .Hask(576, R3GoldenTexts("AM", 8))
        .Hask(612, R3GoldenTexts("AH", 8))
        .Hask(648, R3GoldenTexts("ml", 8))
        .Hask(684, R3GoldenTexts("lm", 8))
        .Hask(720, R3GoldenTexts("hm", 8))
        .Hask(756, R3GoldenTexts("mh", 8))
        .Bytes(792, {0x01, 0xFF})
        .Bytes(794, {0x00, 0x02, 0xFF})
        .Hask(797, {"Count"})
        .Bytes(803, {0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x01, 0x02, 0x02, 0x00, 0x02, 0xFF});
}

// 3.x: the event records from 816 (code, a reserved byte, the selection's
// pointer) with the message selections' pointers, then the end byte.
inline void R3GoldenEventsV3(TGoldenImage& g, int powerUp, int switchOff) {
    g.Bytes(816, {0x00, 0x00, 0xAB, 0x01})  // L->H of input 1: 427
        .Bytes(820, {0x05, 0x00, 0xAD, 0x01})  // H->L of input 3: 429
        .Bytes(824, {0x45, 0x00, 0x18, 0x03})  // M->H of analogue input 2: 792
        .Bytes(828, {0x5F, 0x00, 0x1A, 0x03})  // M->L of analogue input 8: 794
        .Bytes(832, {0x82, 0x00})
        .WordLH(834, powerUp)
        .Bytes(836, {0x85, 0x00})
        .WordLH(838, switchOff)
        .Bytes(840, {0xFF});
}

// 3.x: the message selections (power up: users 1, 0; switching off: user
// 2) and the four user tables, each entry a length byte and its bytes, then
// 255: names; phones as inverted semi-octets (NOT digit count, NOT type,
// NOT digits); prefixes (the third user's is the first one's); codes.
inline void R3GoldenUserTables(TGoldenImage& g, const int (&at)[5]) {
    g.Bytes(at[0], {0x01, 0x00, 0xFF})
        .Bytes(at[0] + 3, {0x02, 0xFF})
        .Hask(at[1], {"Ann", "Bobby", "Cy"})
        .Bytes(at[1] + 13, {0xFF})
        .Bytes(at[2], {0x08, 0xF3, 0x6E, 0xDB, 0x9F, 0xEF, 0xFD, 0xCF, 0xFF})  // +420601200300
        .Bytes(at[2] + 9, {0x07, 0xF6, 0x7E, 0xF9, 0xCD, 0xCC, 0xBB, 0x0B})  // 602333444
        .Bytes(at[2] + 17, {0x08, 0xF3, 0x6E, 0xDB, 0x6E, 0xAF, 0xDE, 0xBC, 0x9A, 0xFF})  // +421905123456
        .Hask(at[3], {"P1", "Pre2"})
        .Bytes(at[3] + 8, {0xFF})
        .Hask(at[4], {"1357", "24", "680"})
        .Bytes(at[4] + 12, {0xFF});
}

// 3.x: 26 pointers (the user records, "caEvents", "eeInits", then the
// options' and the four user tables'), 130, 37, the checksum of 0-53, 7
// reserved, the used length.
inline constexpr int kR3GoldenPointersV3[26] = {247, 283, 319, 355, 391, 432, 450, 468, 486, 504, 540, 576, 612,
                                               648, 684, 720, 756, 797, 803, 816, 841, 64,  918, 932, 959, 968};
inline std::vector<std::uint8_t> R3GoldenImageV3() {
    TGoldenImage g;
    R3GoldenPointers(g, kR3GoldenPointersV3);
    g.Bytes(52, {0x82, 0x25, 0xA8}).Zeros(55, 7).Bytes(62, {0x03, 0xD5});
    // No phones: their bit bytes stay 0; every output's own pulse length.
    R3GoldenOptionsBytes(g, {0x54, 0x82, 0xAB, 0x00, 0x00, 0x09, 0x06, 0x61, {0x25, 0x0C, 0x63, 0x04}});
    R3GoldenTextsV3(g);
    R3GoldenEventsV3(g, 913, 916);
    g.Hask(841, {"Golden19", "2468", "+420603052000"})
        .Bytes(869, {0x00})
        .Hask(870, {"Mains on", "Mains failed", "Started", "Stopping now"});
    R3GoldenUserTables(g, {913, 918, 932, 959, 968});
    return g.Image(981);
}

}  // namespace qv::test
