// The golden configurations of the communicators: the 01-DA-0x (an 01-DA-02
// with firmware 2.0; the three devices share one memory), the 03-D3-02
// (1.5) and the 07/08-D3-02 alarm communicators (7.0) with their 8-input
// variant.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/devices/basic/golden_image.h"

namespace qv::test {

// The input rows of the 01-DA-0x and 03-D3-02 files, alike in both.
inline const char* const kCommunicatorGoldenInputs = R"xml(
<DigitalInputs>
  <DigitalInput name="1"><Name>N1</Name><StateL>L1</StateL><StateH>H1</StateH>
      <SendOnTransitionLH>False</SendOnTransitionLH><TextOnTransitionLH>U1</TextOnTransitionLH>
      <SendOnTransitionHL>True</SendOnTransitionHL><TextOnTransitionHL>D1</TextOnTransitionHL><Negate>True</Negate>
      <InStateMessage>False</InStateMessage></DigitalInput>
  <DigitalInput name="2"><Name>N2x</Name><StateL>L2x</StateL><StateH>H2x</StateH>
      <SendOnTransitionLH>False</SendOnTransitionLH><TextOnTransitionLH>U2x</TextOnTransitionLH>
      <SendOnTransitionHL>True</SendOnTransitionHL><TextOnTransitionHL>D2x</TextOnTransitionHL><Negate>True</Negate>
      <InStateMessage>False</InStateMessage></DigitalInput>
  <DigitalInput name="3"><Name>N3</Name><StateL>L3</StateL><StateH>H3</StateH>
      <SendOnTransitionLH>True</SendOnTransitionLH><TextOnTransitionLH>U3</TextOnTransitionLH>
      <SendOnTransitionHL>False</SendOnTransitionHL><TextOnTransitionHL>D3</TextOnTransitionHL>
      <Negate>False</Negate><InStateMessage>True</InStateMessage></DigitalInput>
  <DigitalInput name="4"><Name>N4x</Name><StateL>L4x</StateL><StateH>H4x</StateH>
      <SendOnTransitionLH>True</SendOnTransitionLH><TextOnTransitionLH>U4x</TextOnTransitionLH>
      <SendOnTransitionHL>False</SendOnTransitionHL><TextOnTransitionHL>D4x</TextOnTransitionHL>
      <Negate>True</Negate><InStateMessage>False</InStateMessage></DigitalInput>
  <DigitalInput name="5"><Name>N5</Name><StateL>L5</StateL><StateH>H5</StateH>
      <SendOnTransitionLH>False</SendOnTransitionLH><TextOnTransitionLH>U5</TextOnTransitionLH>
      <SendOnTransitionHL>True</SendOnTransitionHL><TextOnTransitionHL>D5</TextOnTransitionHL><Negate>False</Negate>
      <InStateMessage>True</InStateMessage></DigitalInput>
  <DigitalInput name="6"><Name>N6x</Name><StateL>L6x</StateL><StateH>H6x</StateH>
      <SendOnTransitionLH>True</SendOnTransitionLH><TextOnTransitionLH>U6x</TextOnTransitionLH>
      <SendOnTransitionHL>False</SendOnTransitionHL><TextOnTransitionHL>D6x</TextOnTransitionHL>
      <Negate>False</Negate><InStateMessage>True</InStateMessage></DigitalInput>
  <DigitalInput name="7"><Name>N7</Name><StateL>L7</StateL><StateH>H7</StateH>
      <SendOnTransitionLH>True</SendOnTransitionLH><TextOnTransitionLH>U7</TextOnTransitionLH>
      <SendOnTransitionHL>False</SendOnTransitionHL><TextOnTransitionHL>D7</TextOnTransitionHL><Negate>True</Negate>
      <InStateMessage>False</InStateMessage></DigitalInput>
  <DigitalInput name="8"><Name>N8x</Name><StateL>L8x</StateL><StateH>H8x</StateH>
      <SendOnTransitionLH>False</SendOnTransitionLH><TextOnTransitionLH>U8x</TextOnTransitionLH>
      <SendOnTransitionHL>True</SendOnTransitionHL><TextOnTransitionHL>D8x</TextOnTransitionHL>
      <Negate>False</Negate><InStateMessage>True</InStateMessage></DigitalInput>
</DigitalInputs>
)xml";

// The 01-DA-02 file: every option set by name, each text of another length
// than its neighbours, each flag unlike the one beside it.
inline std::string Qv2GoldenXml() {
    return GoldenFile("01-DA-02", "2.0", std::string(R"xml(
<General>
  <SendNotAuthToT0>True</SendNotAuthToT0>
  <SendStateToT0>False</SendStateToT0>
  <AuthenticationByPIN>False</AuthenticationByPIN>
  <ValidityPeriod>7</ValidityPeriod>
  <SMSSendAttempts>6</SMSSendAttempts>
  <InitStrings>
    <StationName>Sklad 7</StationName>
    <PIN>4321</PIN>
    <SCA>+420603052000</SCA>
    <SendNotAuthorized>True</SendNotAuthorized>
    <TextNotAuthorized>kdo?</TextNotAuthorized>
    <SendMainPowerOff>False</SendMainPowerOff>
    <TextMainPowerOff>vypadek</TextMainPowerOff>
    <SendMainPowerOn>True</SendMainPowerOn>
    <TextMainPowerOn>napeti ok</TextMainPowerOn>
    <SendDeviceOff>False</SendDeviceOff>
    <TextDeviceOff>vyp</TextDeviceOff>
    <SendDeviceOn>True</SendDeviceOn>
    <TextDeviceOn>zapnuto</TextDeviceOn>
  </InitStrings>
  <PowerSaveMode>True</PowerSaveMode>
  <AllPhonesInternational>True</AllPhonesInternational>
</General>
)xml") + kCommunicatorGoldenInputs + R"xml(
<DigitalOutputs>
  <PulseLength>3.7</PulseLength>
  <DigitalOutput name="1"><Name>O1</Name><StateL>F1</StateL><StateH>C1</StateH><Impulse>P1</Impulse>
      <Negate>True</Negate><InStateMessage>False</InStateMessage></DigitalOutput>
  <DigitalOutput name="2"><Name>O2x</Name><StateL>F2x</StateL><StateH>C2x</StateH><Impulse>P2x</Impulse>
      <Negate>False</Negate><InStateMessage>True</InStateMessage></DigitalOutput>
  <DigitalOutput name="3"><Name>O3</Name><StateL>F3</StateL><StateH>C3</StateH><Impulse>P3</Impulse>
      <Negate>False</Negate><InStateMessage>True</InStateMessage></DigitalOutput>
  <DigitalOutput name="4"><Name>O4x</Name><StateL>F4x</StateL><StateH>C4x</StateH><Impulse>P4x</Impulse>
      <Negate>False</Negate><InStateMessage>True</InStateMessage></DigitalOutput>
  <DigitalOutput name="5"><Name>O5</Name><StateL>F5</StateL><StateH>C5</StateH><Impulse>P5</Impulse>
      <Negate>True</Negate><InStateMessage>False</InStateMessage></DigitalOutput>
  <DigitalOutput name="6"><Name>O6x</Name><StateL>F6x</StateL><StateH>C6x</StateH><Impulse>P6x</Impulse>
      <Negate>False</Negate><InStateMessage>True</InStateMessage></DigitalOutput>
  <DigitalOutput name="7"><Name>O7</Name><StateL>F7</StateL><StateH>C7</StateH><Impulse>P7</Impulse>
      <Negate>True</Negate><InStateMessage>False</InStateMessage></DigitalOutput>
  <DigitalOutput name="8"><Name>O8x</Name><StateL>F8x</StateL><StateH>C8x</StateH><Impulse>P8x</Impulse>
      <Negate>True</Negate><InStateMessage>False</InStateMessage></DigitalOutput>
</DigitalOutputs>
<Phones>
  <Phone name="T0"><Phone>+420602123456</Phone><AcceptSMSFrom>True</AcceptSMSFrom><SendEventsTo>False</SendEventsTo>
      <Prefix>X1</Prefix></Phone>
  <Phone name="T1"><Phone>+4670825135</Phone><AcceptSMSFrom>False</AcceptSMSFrom><SendEventsTo>True</SendEventsTo>
      <Prefix>X2x</Prefix></Phone>
  <Phone name="T2"><Phone>+420603111222</Phone><AcceptSMSFrom>True</AcceptSMSFrom><SendEventsTo>False</SendEventsTo>
      <Prefix>X3</Prefix></Phone>
  <Phone name="T3"><Phone>+4366412345</Phone><AcceptSMSFrom>False</AcceptSMSFrom><SendEventsTo>True</SendEventsTo>
      <Prefix>X4x</Prefix></Phone>
  <Phone name="T4"><Phone>+420604222333</Phone><AcceptSMSFrom>True</AcceptSMSFrom><SendEventsTo>False</SendEventsTo>
      <Prefix>X5</Prefix></Phone>
  <Phone name="T5"><Phone>+4915123456</Phone><AcceptSMSFrom>True</AcceptSMSFrom><SendEventsTo>False</SendEventsTo>
      <Prefix>X6á</Prefix></Phone>
  <Phone name="T6"><Phone>+420605333444</Phone><AcceptSMSFrom>False</AcceptSMSFrom><SendEventsTo>True</SendEventsTo>
      <Prefix>X7</Prefix></Phone>
  <Phone name="T7"><Phone>+4850123456</Phone><AcceptSMSFrom>False</AcceptSMSFrom><SendEventsTo>True</SendEventsTo>
      <Prefix>X8x</Prefix></Phone>
</Phones>
)xml");
}

// The bytes the device holds for it, from the 01-DA-0x field table.
inline std::vector<std::uint8_t> Qv2GoldenImage() {
    TGoldenImage g;
    // pointers of "eeDinNames", "eeDinStateL", "eeDinStateH", "eeMessInLH", "eeMessInHL", "eeDOutNames"
    g.At(0).Words({45, 73, 101, 129, 157, 185});
    // pointers of "eeOutStateL", "eeOutStateH", "eeOutImp", "eeTelNumbers", "eePrefixes", "eeInits"
    g.At(12).Words({213, 241, 269, 297, 365, 393});
    // pointer of "eeOptions"
    g.At(24).Words({32});
    // the fixed bytes 3F F5, the checksum: 1 + the sum of bytes 0-27, mod 256
    g.At(26).Bytes({0x3F, 0xF5, 0xFD});
    // reserved
    g.At(29).Bytes({0x00});
    // used length 455, high byte first
    g.At(30).Bytes({0x01, 0xC7});
    // "eeOptions"
    g.At(32).Bytes({
        0x41,  // 32 flags A: T0 hears of refused access (bit 0), refused access answered (bit 6)
        0x15,  // 33 flags B: device on (bit 0), main power on (bit 2), power save (bit 4)
        0xAD,  // 34 validity period: 7 days
        0x35,  // 35 commands accepted from T0, T2, T4, T5
        0xCA,  // 36 events sent to T1, T3, T6, T7
        0xB4,  // 37 inputs 3, 5, 6, 8 in the state message
        0x6C,  // 38 inputs 3, 4, 6, 7: message on L->H
        0x93,  // 39 inputs 1, 2, 5, 8: message on H->L
        0x4B,  // 40 inputs 1, 2, 4, 7 negated
        0x2E,  // 41 outputs 2, 3, 4, 6 in the state message
        0xD1,  // 42 outputs 1, 5, 7, 8 negated
        0x25,  // 43 pulse length 3.7 s
        0x06   // 44 send attempts
    });
    // "eeDinNames": inputs 1-8
    g.At(45).Texts({"N1", "N2x", "N3", "N4x", "N5", "N6x", "N7", "N8x"});
    // "eeDinStateL"
    g.At(73).Texts({"L1", "L2x", "L3", "L4x", "L5", "L6x", "L7", "L8x"});
    // "eeDinStateH"
    g.At(101).Texts({"H1", "H2x", "H3", "H4x", "H5", "H6x", "H7", "H8x"});
    // "eeMessInLH"
    g.At(129).Texts({"U1", "U2x", "U3", "U4x", "U5", "U6x", "U7", "U8x"});
    // "eeMessInHL"
    g.At(157).Texts({"D1", "D2x", "D3", "D4x", "D5", "D6x", "D7", "D8x"});
    // "eeDOutNames": outputs 1-8
    g.At(185).Texts({"O1", "O2x", "O3", "O4x", "O5", "O6x", "O7", "O8x"});
    // "eeOutStateL"
    g.At(213).Texts({"F1", "F2x", "F3", "F4x", "F5", "F6x", "F7", "F8x"});
    // "eeOutStateH"
    g.At(241).Texts({"C1", "C2x", "C3", "C4x", "C5", "C6x", "C7", "C8x"});
    // "eeOutImp"
    g.At(269).Texts({"P1", "P2x", "P3", "P4x", "P5", "P6x", "P7", "P8x"});
    // "eeTelNumbers": T0 +420602123456, inverted semi-octets
    g.At(297).Bytes({0xF3, 0x6E, 0xDB, 0x9F, 0xDF, 0xDE, 0xBC, 0x9A, 0x00});
    // T1 +4670825135, inverted semi-octets
    g.At(306).Bytes({0xF5, 0x6E, 0x9B, 0xF8, 0xD7, 0xEA, 0xAC, 0x00});
    // T2 +420603111222, inverted semi-octets
    g.At(314).Bytes({0xF3, 0x6E, 0xDB, 0x9F, 0xCF, 0xEE, 0xDE, 0xDD, 0x00});
    // T3 +4366412345, inverted semi-octets
    g.At(323).Bytes({0xF5, 0x6E, 0xCB, 0x99, 0xEB, 0xCD, 0xAB, 0x00});
    // T4 +420604222333, inverted semi-octets
    g.At(331).Bytes({0xF3, 0x6E, 0xDB, 0x9F, 0xBF, 0xDD, 0xCD, 0xCC, 0x00});
    // T5 +4915123456, inverted semi-octets
    g.At(340).Bytes({0xF5, 0x6E, 0x6B, 0xAE, 0xDE, 0xBC, 0x9A, 0x00});
    // T6 +420605333444, inverted semi-octets
    g.At(348).Bytes({0xF3, 0x6E, 0xDB, 0x9F, 0xAF, 0xCC, 0xBC, 0xBB, 0x00});
    // T7 +4850123456, inverted semi-octets
    g.At(357).Bytes({0xF5, 0x6E, 0x7B, 0xFA, 0xDE, 0xBC, 0x9A, 0x00});
    // "eePrefixes": T0-T7
    g.At(365).Texts({"X1", "X2x", "X3", "X4x", "X5", "X6\xE1", "X7", "X8x"});
    // "eeInits": station, PIN, service centre, texts on refused access, power off and on, device off and on
    g.At(393).Texts({"Sklad 7", "4321", "+420603052000", "kdo?", "vypadek", "napeti ok", "vyp", "zapnuto"});
    return g.Take();
}

// The 03-D3-02 file, set as the 01-DA-02 one.
inline std::string Qv4GoldenXml() {
    return GoldenFile("03-D3-02", "1.5", std::string(R"xml(
<General>
  <SendNotAuthToT0>False</SendNotAuthToT0>
  <SendStateToT0>True</SendStateToT0>
  <AuthenticationByPIN>True</AuthenticationByPIN>
  <ValidityPeriod>5</ValidityPeriod>
  <InitStrings>
    <StationName>Kotelna 2</StationName>
    <PIN>87654321</PIN>
    <SCA>+420602909909</SCA>
    <SendNotAuthorized>False</SendNotAuthorized>
    <TextNotAuthorized>neznamy</TextNotAuthorized>
  </InitStrings>
  <AllPhonesInternational>True</AllPhonesInternational>
</General>
)xml") + kCommunicatorGoldenInputs + R"xml(
<DigitalOutputs>
  <DigitalOutput name="1"><Name>O1</Name><StateL>F1</StateL><StateH>C1</StateH><Negate>True</Negate>
      <InStateMessage>False</InStateMessage></DigitalOutput>
  <DigitalOutput name="2"><Name>O2x</Name><StateL>F2x</StateL><StateH>C2x</StateH><Negate>False</Negate>
      <InStateMessage>True</InStateMessage></DigitalOutput>
  <DigitalOutput name="3"><Name>O3</Name><StateL>F3</StateL><StateH>C3</StateH><Negate>False</Negate>
      <InStateMessage>True</InStateMessage></DigitalOutput>
  <DigitalOutput name="4"><Name>O4x</Name><StateL>F4x</StateL><StateH>C4x</StateH><Negate>False</Negate>
      <InStateMessage>True</InStateMessage></DigitalOutput>
  <DigitalOutput name="5"><Name>O5</Name><StateL>F5</StateL><StateH>C5</StateH><Negate>True</Negate>
      <InStateMessage>False</InStateMessage></DigitalOutput>
  <DigitalOutput name="6"><Name>O6x</Name><StateL>F6x</StateL><StateH>C6x</StateH><Negate>False</Negate>
      <InStateMessage>True</InStateMessage></DigitalOutput>
  <DigitalOutput name="7"><Name>O7</Name><StateL>F7</StateL><StateH>C7</StateH><Negate>True</Negate>
      <InStateMessage>False</InStateMessage></DigitalOutput>
  <DigitalOutput name="8"><Name>O8x</Name><StateL>F8x</StateL><StateH>C8x</StateH><Negate>True</Negate>
      <InStateMessage>False</InStateMessage></DigitalOutput>
</DigitalOutputs>
<Phones>
  <Phone name="T1"><Phone>+420602123456</Phone><AcceptSMSFrom>True</AcceptSMSFrom><SendEventsTo>False</SendEventsTo>
      </Phone>
  <Phone name="T2"><Phone>+4670825135</Phone><AcceptSMSFrom>False</AcceptSMSFrom><SendEventsTo>True</SendEventsTo>
      </Phone>
  <Phone name="T3"><Phone>+420603111222</Phone><AcceptSMSFrom>True</AcceptSMSFrom><SendEventsTo>False</SendEventsTo>
      </Phone>
  <Phone name="T4"><Phone>+4366412345</Phone><AcceptSMSFrom>False</AcceptSMSFrom><SendEventsTo>True</SendEventsTo>
      </Phone>
  <Phone name="T5"><Phone>+420604222333</Phone><AcceptSMSFrom>True</AcceptSMSFrom><SendEventsTo>False</SendEventsTo>
      </Phone>
  <Phone name="T6"><Phone>+4915123456</Phone><AcceptSMSFrom>True</AcceptSMSFrom><SendEventsTo>False</SendEventsTo>
      </Phone>
  <Phone name="T7"><Phone>+420605333444</Phone><AcceptSMSFrom>False</AcceptSMSFrom><SendEventsTo>True</SendEventsTo>
      </Phone>
  <Phone name="T8"><Phone>+4850123456</Phone><AcceptSMSFrom>False</AcceptSMSFrom><SendEventsTo>True</SendEventsTo>
      </Phone>
</Phones>
)xml");
}

// The bytes the device holds for it, from the 03-D3-02 field table.
inline std::vector<std::uint8_t> Qv4GoldenImage() {
    TGoldenImage g;
    // pointers of "eeDinNames", "eeDOutNames", "eeDinStateH", "eeDinStateL", "eeOutStateH", "eeOutStateL"
    g.At(0).Words({63, 91, 119, 147, 175, 203});
    // pointers of "eeOutImp", "eeMessInLH", "eeMessInHL", "eeInits", "eeTelNumbers" (the empty "eeOutImp" where
    // "eeMessInLH" begins)
    g.At(12).Words({231, 231, 259, 287, 328});
    // pointer of "eeOptions"
    g.At(22).Words({32});
    // the fixed bytes 1A 27, the checksum: 1 + the sum of bytes 0-25, mod 256
    g.At(24).Bytes({0x1A, 0x27, 0xBB});
    // reserved
    g.At(27).Zeros(3);
    // used length 458, high byte first
    g.At(30).Bytes({0x01, 0xCA});
    // "eeOptions"
    g.At(32).Bytes({
        0xA0,  // 32 flags A: state also to T0 (bit 5), commands begin with the PIN (bit 7)
        0xAB,  // 33 validity period: 5 days
        0x35,  // 34 commands accepted from T1, T3, T5, T6
        0x00,  // 35 no control: 0
        0xCA,  // 36 events sent to T2, T4, T7, T8
        0xB4,  // 37 inputs 3, 5, 6, 8 in the state message
        0x2E   // 38 outputs 2, 3, 4, 6 in the state message
    });
    // reserved
    g.At(39).Zeros(8);
    g.At(47).Bytes({
        0x6C,  // 47 inputs 3, 4, 6, 7: message on L->H
        0x93,  // 48 inputs 1, 2, 5, 8: message on H->L
        0xD1,  // 49 outputs 1, 5, 7, 8 negated
        0x4B   // 50 inputs 1, 2, 4, 7 negated
    });
    // reserved
    g.At(51).Zeros(12);
    // "eeDinNames": inputs 1-8
    g.At(63).Texts({"N1", "N2x", "N3", "N4x", "N5", "N6x", "N7", "N8x"});
    // "eeDOutNames": outputs 1-8
    g.At(91).Texts({"O1", "O2x", "O3", "O4x", "O5", "O6x", "O7", "O8x"});
    // "eeDinStateH"
    g.At(119).Texts({"H1", "H2x", "H3", "H4x", "H5", "H6x", "H7", "H8x"});
    // "eeDinStateL"
    g.At(147).Texts({"L1", "L2x", "L3", "L4x", "L5", "L6x", "L7", "L8x"});
    // "eeOutStateH"
    g.At(175).Texts({"C1", "C2x", "C3", "C4x", "C5", "C6x", "C7", "C8x"});
    // "eeOutStateL"
    g.At(203).Texts({"F1", "F2x", "F3", "F4x", "F5", "F6x", "F7", "F8x"});
    // "eeMessInLH"
    g.At(231).Texts({"U1", "U2x", "U3", "U4x", "U5", "U6x", "U7", "U8x"});
    // "eeMessInHL"
    g.At(259).Texts({"D1", "D2x", "D3", "D4x", "D5", "D6x", "D7", "D8x"});
    // "eeInits": station, PIN, service centre, text on refused access
    g.At(287).Texts({"Kotelna 2", "87654321", "+420602909909", "neznamy"});
    // "eeTelNumbers": T1-T8 as semi-octet digit text: +420602123456, +4670825135, +420603111222, +4366412345,
    // +420604222333, +4915123456, +420605333444, +4850123456
    g.At(328).Texts({
        "0C91246020214365", "0A916407281553", "0C91246030112122", "0A913466143254", "0C91246040223233",
        "0A919451214365", "0C91246050334344", "0A918405214365"
    });
    // the closing bytes
    g.At(456).Bytes({0xFF, 0xFF});
    return g.Take();
}

// The 07/08-D3-02 files in parts: the 8-input variant's holds inputs 1 to 8
// only. The windows start and stop with seconds.
inline const char* const kQv4xGoldenGeneral = R"xml(
<General>
  <InMessageSendTime>True</InMessageSendTime>
  <ValidityPeriod>9</ValidityPeriod>
  <SmsSendAttempts>7</SmsSendAttempts>
  <Temperature>
    <BoundLow>-12</BoundLow>
    <BoundHigh>47</BoundHigh>
    <Options>
      <SendOnTransitionLM>True</SendOnTransitionLM>
      <SendOnTransitionMH>False</SendOnTransitionMH>
      <SendOnTransitionHM>True</SendOnTransitionHM>
      <SendOnTransitionML>False</SendOnTransitionML>
      <SendOnEvent>True</SendOnEvent>
      <SendFaxOnTransitionLM>False</SendFaxOnTransitionLM>
      <SendFaxOnTransitionMH>True</SendFaxOnTransitionMH>
      <SendFaxOnTransitionHM>False</SendFaxOnTransitionHM>
      <SendFaxOnTransitionML>True</SendFaxOnTransitionML>
    </Options>
    <MessageTextLM>nad L</MessageTextLM>
    <MessageTextMH>výše H</MessageTextMH>
    <MessageTextHM>zpátky H</MessageTextHM>
    <MessageTextML>mráz</MessageTextML>
  </Temperature>
  <Credit>
    <TestAfter>9</TestAfter>
    <Question>*101*1#</Question>
    <Destination>+4207770001</Destination>
  </Credit>
  <InitStrings>
    <PIN>2468</PIN>
    <SCA>+420602909909</SCA>
    <FaxPrefix>FAX od BX</FaxPrefix>
    <FaxGateway>+420603111222</FaxGateway>
    <DeviceCodeEnable>True</DeviceCodeEnable>
    <DeviceCode>kod77</DeviceCode>
  </InitStrings>
</General>
<DigitalInputs>
)xml";
inline const char* const kQv4xGoldenInputs1To8 = R"xml(
  <DigitalInput name="1"><MessageLH>M1</MessageLH><SendOnTransitionLH>False</SendOnTransitionLH>
      <SendFaxOnTransitionLH>True</SendFaxOnTransitionLH><SendToDisplay>True</SendToDisplay>
      <Phones><Phone>+420730001111</Phone></Phones></DigitalInput>
  <DigitalInput name="2"><MessageLH>M2x</MessageLH><SendOnTransitionLH>False</SendOnTransitionLH>
      <SendFaxOnTransitionLH>True</SendFaxOnTransitionLH><SendToDisplay>False</SendToDisplay>
      <Phones><Phone>+420730002222</Phone><Phone>+4369000074</Phone></Phones></DigitalInput>
  <DigitalInput name="3"><MessageLH>M3</MessageLH><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendFaxOnTransitionLH>False</SendFaxOnTransitionLH><SendToDisplay>True</SendToDisplay>
      <Phones><Phone>+420730003333</Phone></Phones></DigitalInput>
  <DigitalInput name="4"><MessageLH>M4x</MessageLH><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendFaxOnTransitionLH>False</SendFaxOnTransitionLH><SendToDisplay>True</SendToDisplay>
      <Phones><Phone>+420730004444</Phone><Phone>+4369000148</Phone></Phones></DigitalInput>
  <DigitalInput name="5"><MessageLH>M5</MessageLH><SendOnTransitionLH>False</SendOnTransitionLH>
      <SendFaxOnTransitionLH>True</SendFaxOnTransitionLH><SendToDisplay>False</SendToDisplay>
      <Phones><Phone>+420730005555</Phone></Phones></DigitalInput>
  <DigitalInput name="6"><MessageLH>M6x</MessageLH><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendFaxOnTransitionLH>False</SendFaxOnTransitionLH><SendToDisplay>True</SendToDisplay>
      <Phones><Phone>+420730006666</Phone><Phone>+4369000222</Phone></Phones></DigitalInput>
  <DigitalInput name="7"><MessageLH>M7</MessageLH><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendFaxOnTransitionLH>False</SendFaxOnTransitionLH><SendToDisplay>False</SendToDisplay>
      <Phones><Phone>+420730007777</Phone></Phones></DigitalInput>
  <DigitalInput name="8"><MessageLH>M8x</MessageLH><SendOnTransitionLH>False</SendOnTransitionLH>
      <SendFaxOnTransitionLH>True</SendFaxOnTransitionLH><SendToDisplay>False</SendToDisplay>
      <Phones><Phone>+420730008888</Phone><Phone>+4369000296</Phone></Phones></DigitalInput>
)xml";
inline const char* const kQv4xGoldenInputs9To24 = R"xml(
  <DigitalInput name="9"><MessageLH>M9</MessageLH><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendFaxOnTransitionLH>False</SendFaxOnTransitionLH><SendToDisplay>False</SendToDisplay>
      <Phones><Phone>+420730009999</Phone></Phones></DigitalInput>
  <DigitalInput name="10"><MessageLH>M10x</MessageLH><SendOnTransitionLH>False</SendOnTransitionLH>
      <SendFaxOnTransitionLH>True</SendFaxOnTransitionLH><SendToDisplay>True</SendToDisplay>
      <Phones><Phone>+420730011110</Phone><Phone>+4369000370</Phone></Phones></DigitalInput>
  <DigitalInput name="11"><MessageLH>M11</MessageLH><SendOnTransitionLH>False</SendOnTransitionLH>
      <SendFaxOnTransitionLH>True</SendFaxOnTransitionLH><SendToDisplay>False</SendToDisplay>
      <Phones><Phone>+420730012221</Phone></Phones></DigitalInput>
  <DigitalInput name="12"><MessageLH>M12x</MessageLH><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendFaxOnTransitionLH>False</SendFaxOnTransitionLH><SendToDisplay>False</SendToDisplay>
      <Phones><Phone>+420730013332</Phone><Phone>+4369000444</Phone></Phones></DigitalInput>
  <DigitalInput name="13"><MessageLH>M13</MessageLH><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendFaxOnTransitionLH>False</SendFaxOnTransitionLH><SendToDisplay>True</SendToDisplay>
      <Phones><Phone>+420730014443</Phone></Phones></DigitalInput>
  <DigitalInput name="14"><MessageLH>M14x</MessageLH><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendFaxOnTransitionLH>False</SendFaxOnTransitionLH><SendToDisplay>True</SendToDisplay>
      <Phones><Phone>+420730015554</Phone><Phone>+4369000518</Phone></Phones></DigitalInput>
  <DigitalInput name="15"><MessageLH>M15</MessageLH><SendOnTransitionLH>False</SendOnTransitionLH>
      <SendFaxOnTransitionLH>True</SendFaxOnTransitionLH><SendToDisplay>False</SendToDisplay>
      <Phones><Phone>+420730016665</Phone></Phones></DigitalInput>
  <DigitalInput name="16"><MessageLH>M16x</MessageLH><SendOnTransitionLH>False</SendOnTransitionLH>
      <SendFaxOnTransitionLH>True</SendFaxOnTransitionLH><SendToDisplay>True</SendToDisplay>
      <Phones><Phone>+420730017776</Phone><Phone>+4369000592</Phone></Phones></DigitalInput>
  <DigitalInput name="17"><MessageLH>M17</MessageLH><SendOnTransitionLH>False</SendOnTransitionLH>
      <SendFaxOnTransitionLH>True</SendFaxOnTransitionLH><SendToDisplay>True</SendToDisplay>
      <Phones><Phone>+420730018887</Phone></Phones></DigitalInput>
  <DigitalInput name="18"><MessageLH>M18x</MessageLH><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendFaxOnTransitionLH>False</SendFaxOnTransitionLH><SendToDisplay>True</SendToDisplay>
      <Phones><Phone>+420730019998</Phone><Phone>+4369000666</Phone></Phones></DigitalInput>
  <DigitalInput name="19"><MessageLH>M19</MessageLH><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendFaxOnTransitionLH>False</SendFaxOnTransitionLH><SendToDisplay>True</SendToDisplay>
      <Phones><Phone>+420730021109</Phone></Phones></DigitalInput>
  <DigitalInput name="20"><MessageLH>M20x</MessageLH><SendOnTransitionLH>False</SendOnTransitionLH>
      <SendFaxOnTransitionLH>True</SendFaxOnTransitionLH><SendToDisplay>False</SendToDisplay>
      <Phones><Phone>+420730022220</Phone><Phone>+4369000740</Phone></Phones></DigitalInput>
  <DigitalInput name="21"><MessageLH>M21</MessageLH><SendOnTransitionLH>False</SendOnTransitionLH>
      <SendFaxOnTransitionLH>True</SendFaxOnTransitionLH><SendToDisplay>False</SendToDisplay>
      <Phones><Phone>+420730023331</Phone></Phones></DigitalInput>
  <DigitalInput name="22"><MessageLH>M22x</MessageLH><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendFaxOnTransitionLH>False</SendFaxOnTransitionLH><SendToDisplay>False</SendToDisplay>
      <Phones><Phone>+420730024442</Phone><Phone>+4369000814</Phone></Phones></DigitalInput>
  <DigitalInput name="23"><MessageLH>M23</MessageLH><SendOnTransitionLH>False</SendOnTransitionLH>
      <SendFaxOnTransitionLH>True</SendFaxOnTransitionLH><SendToDisplay>True</SendToDisplay>
      <Phones><Phone>+420730025553</Phone></Phones></DigitalInput>
  <DigitalInput name="24"><MessageLH>M24x</MessageLH><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendFaxOnTransitionLH>False</SendFaxOnTransitionLH><SendToDisplay>False</SendToDisplay>
      <Phones><Phone>+420730026664</Phone><Phone>+4369000888</Phone></Phones></DigitalInput>
)xml";
inline const char* const kQv4xGoldenOutputsAndWindows = R"xml(
</DigitalInputs>
<DigitalOutputs>
  <PulseLength>12</PulseLength>
  <DigitalOutput name="1"><ImpulseCommand>P1</ImpulseCommand><Negate>False</Negate></DigitalOutput>
  <DigitalOutput name="2"><ImpulseCommand>P2x</ImpulseCommand><Negate>False</Negate></DigitalOutput>
  <DigitalOutput name="3"><ImpulseCommand>P3</ImpulseCommand><Negate>True</Negate></DigitalOutput>
  <DigitalOutput name="4"><ImpulseCommand>P4x</ImpulseCommand><Negate>True</Negate></DigitalOutput>
  <DigitalOutput name="5"><ImpulseCommand>P5</ImpulseCommand><Negate>True</Negate></DigitalOutput>
  <DigitalOutput name="6"><ImpulseCommand>P6x</ImpulseCommand><Negate>False</Negate></DigitalOutput>
  <DigitalOutput name="7"><ImpulseCommand>P7</ImpulseCommand><Negate>True</Negate></DigitalOutput>
  <DigitalOutput name="8"><ImpulseCommand>P8x</ImpulseCommand><Negate>False</Negate></DigitalOutput>
</DigitalOutputs>
<Bypasses>
  <Bypass name="1"><master>True</master><Start>7 22:00:00</Start><Stop>1 6:30:00</Stop><Source>4</Source>
      <Destination>9</Destination></Bypass>
  <Bypass name="2"><master>False</master><Start>2 8:45:15</Start><Stop>5 17:20:00</Stop><Source>13</Source>
      <Destination>20</Destination></Bypass>
  <Bypass name="quiet1"><master>True</master><Start>6 23:10:30</Start><Stop>1 5:05:00</Stop></Bypass>
</Bypasses>
)xml";

inline std::string Qv4xGoldenXml() {
    return GoldenFile("08-D3-02", "7.0", std::string(kQv4xGoldenGeneral) + kQv4xGoldenInputs1To8 +
                                             kQv4xGoldenInputs9To24 + kQv4xGoldenOutputsAndWindows);
}
inline std::string Qv4xVariantGoldenXml() {
    return GoldenFile("08-D3-02-01", "7.0",
                      std::string(kQv4xGoldenGeneral) + kQv4xGoldenInputs1To8 + kQv4xGoldenOutputsAndWindows);
}

// The bytes the devices hold for them, from the 07/08-D3-02 field table, of
// all 24 inputs or of the variant's 8 (the same memory, inputs 9 to 24
// empty); written on the machine of the module rig (2024-03-15 12:45:50
// UTC, Central European time).
inline std::vector<std::uint8_t> Qv4xGoldenImageOf(int inputs) {
    const bool all = inputs == 24;
    TGoldenImage g;
    if (all) {
        // pointers of "eeMessInLH", "eeOutImp"
        g.At(0).Words({139, 238});
        // pointers of the phone lists of inputs 1-12
        g.At(4).Words({266, 276, 294, 304, 322, 332, 350, 360, 378, 388, 406, 416});
        // inputs 13-24
        g.At(28).Words({434, 444, 462, 472, 490, 500, 518, 528, 546, 556, 574, 584});
        // pointers of "eeTemperTexts", "eeInits", "eeOptions"
        g.At(52).Words({602, 629, 64});
        // the fixed bytes 31 17, the checksum: 1 + the sum of bytes 0-59, mod 256
        g.At(58).Bytes({0x31, 0x17, 0xCB});
    } else {
        // pointers of "eeMessInLH", "eeOutImp"
        g.At(0).Words({139, 183});
        // pointers of the phone lists of inputs 1-12
        g.At(4).Words({211, 221, 239, 249, 267, 277, 295, 305, 323, 324, 325, 326});
        // inputs 13-24
        g.At(28).Words({327, 328, 329, 330, 331, 332, 333, 334, 335, 336, 337, 338});
        // pointers of "eeTemperTexts", "eeInits", "eeOptions"
        g.At(52).Words({339, 366, 64});
        // the fixed bytes 31 17, the checksum: 1 + the sum of bytes 0-59, mod 256
        g.At(58).Bytes({0x31, 0x17, 0x5A});
    }
    // reserved
    g.At(61).Zeros(3);
    // "eeOptions"
    g.At(64).Bytes({
        0x06,               // 64 general options: bit 1 always, bit 2 the time in event messages
        0xAF,               // 65 validity period: 9 days
        0x6C,               // 66 SMS on L->H: inputs 3, 4, 6, 7
        all ? 0x39 : 0x00,  // 67 SMS on L->H: inputs 9, 12, 13, 14 (the variant: none)
        all ? 0xA6 : 0x00,  // 68 SMS on L->H: inputs 18, 19, 22, 24 (the variant: none)
        0x93,               // 69 fax on L->H: inputs 1, 2, 5, 8
        all ? 0xC6 : 0x00,  // 70 fax on L->H: inputs 10, 11, 15, 16 (the variant: none)
        all ? 0x59 : 0x00,  // 71 fax on L->H: inputs 17, 20, 21, 23 (the variant: none)
        0x5C,               // 72 outputs 3, 4, 5, 7 negated
        0x0C,               // 73 pulse length 12
        0x07,               // 74 send attempts 7
        0xF4,               // 75 low bound -12 degrees
        0x00,               // 76 fixed 0
        0x2F,               // 77 high bound 47 degrees
        0x00,               // 78 fixed 0
        0x85,               // 79 temperature SMS on L->M, H->M, in event messages (bits 0, 2, 7)
        0x0A                // 80 temperature fax on M->H, M->L (bits 1, 3)
    });
    // the clock at the write: 13:46:00 (BCD), Friday, 15.03.24 (BCD)
    g.At(81).Bytes({0x00, 0x46, 0x13, 0x05, 0x15, 0x03, 0x24});
    g.At(88).Bytes({
        0x2D,               // 88 to the display: inputs 1, 3, 4, 6
        all ? 0xB2 : 0x00,  // 89 to the display: inputs 10, 13, 14, 16 (the variant: none)
        all ? 0x47 : 0x00,  // 90 to the display: inputs 17, 18, 19, 23 (the variant: none)
        0x33                // 91 windows: bypass 1 and quiet mode on, both over the week end; bypass 2 off
    });
    // bypass 1 start 7 22:00:00: second, minute, hour (BCD), day
    g.At(92).Bytes({0x00, 0x00, 0x22, 0x07});
    // bypass 1 stop 1 6:30:00
    g.At(96).Bytes({0x00, 0x30, 0x06, 0x01});
    // bypass 1 from input 5 to input 10
    g.At(100).Bytes({4, 9});
    // bypass 2 start 2 8:45:15: second, minute, hour (BCD), day
    g.At(102).Bytes({0x15, 0x45, 0x08, 0x02});
    // bypass 2 stop 5 17:20:00
    g.At(106).Bytes({0x00, 0x20, 0x17, 0x05});
    // bypass 2 from input 14 to input 21
    g.At(110).Bytes({13, 20});
    // credit test after 9 events
    g.At(112).Bytes({9});
    // quiet mode start 6 23:10:30
    g.At(113).Bytes({0x30, 0x10, 0x23, 0x06});
    // quiet mode stop 1 5:05:00
    g.At(117).Bytes({0x00, 0x05, 0x05, 0x01});
    // the zone at the write: daylight time from the last (5) Sunday (0) of March, 2:00
    g.At(121).Bytes({0x00, 0x00, 0x02, 0x05, 0x00, 0x03, 0x00});
    // standard time from the last Sunday of October (BCD 10), 3:00
    g.At(128).Bytes({0x00, 0x00, 0x03, 0x05, 0x00, 0x10, 0x00});
    // offsets 60 and 120 minutes
    g.At(135).Bytes({0x3C, 0x00, 0x78, 0x00});
    // "eeMessInLH": inputs 1-8
    g.At(139).Texts({"M1", "M2x", "M3", "M4x", "M5", "M6x", "M7", "M8x"});
    if (all) {
        // inputs 9-24
        g.At(167).Texts({
            "M9", "M10x", "M11", "M12x", "M13", "M14x", "M15", "M16x", "M17", "M18x", "M19", "M20x", "M21", "M22x",
            "M23", "M24x"
        });
    } else {
        // inputs 9-24: empty texts
        g.At(167).Zeros(16);
    }
    // "eeOutImp": outputs 1-8
    g.At(all ? 238 : 183).Texts({"P1", "P2x", "P3", "P4x", "P5", "P6x", "P7", "P8x"});
    // the phone list of input 1: +420730001111, inverted semi-octets, the closing 0
    g.At(all ? 266 : 211).Bytes({0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xFF, 0xEE, 0xEE, 0x00, 0x00});
    // the phone list of input 2: +420730002222, +4369000074, inverted semi-octets, the closing 0
    g.At(all ? 276 : 221).Bytes({
        0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xFF, 0xDD, 0xDD, 0x00, 0xF5, 0x6E, 0xCB, 0x69, 0xFF, 0xFF, 0xB8, 0x00, 0x00
    });
    // the phone list of input 3: +420730003333, inverted semi-octets, the closing 0
    g.At(all ? 294 : 239).Bytes({0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xFF, 0xCC, 0xCC, 0x00, 0x00});
    // the phone list of input 4: +420730004444, +4369000148, inverted semi-octets, the closing 0
    g.At(all ? 304 : 249).Bytes({
        0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xFF, 0xBB, 0xBB, 0x00, 0xF5, 0x6E, 0xCB, 0x69, 0xFF, 0xEF, 0x7B, 0x00, 0x00
    });
    // the phone list of input 5: +420730005555, inverted semi-octets, the closing 0
    g.At(all ? 322 : 267).Bytes({0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xFF, 0xAA, 0xAA, 0x00, 0x00});
    // the phone list of input 6: +420730006666, +4369000222, inverted semi-octets, the closing 0
    g.At(all ? 332 : 277).Bytes({
        0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xFF, 0x99, 0x99, 0x00, 0xF5, 0x6E, 0xCB, 0x69, 0xFF, 0xDF, 0xDD, 0x00, 0x00
    });
    // the phone list of input 7: +420730007777, inverted semi-octets, the closing 0
    g.At(all ? 350 : 295).Bytes({0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xFF, 0x88, 0x88, 0x00, 0x00});
    // the phone list of input 8: +420730008888, +4369000296, inverted semi-octets, the closing 0
    g.At(all ? 360 : 305).Bytes({
        0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xFF, 0x77, 0x77, 0x00, 0xF5, 0x6E, 0xCB, 0x69, 0xFF, 0xDF, 0x96, 0x00, 0x00
    });
    if (all) {
        // the phone list of input 9: +420730009999, inverted semi-octets, the closing 0
        g.At(378).Bytes({0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xFF, 0x66, 0x66, 0x00, 0x00});
        // the phone list of input 10: +420730011110, +4369000370, inverted semi-octets, the closing 0
        g.At(388).Bytes({
            0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xEF, 0xEE, 0xFE, 0x00, 0xF5, 0x6E, 0xCB, 0x69, 0xFF, 0xCF, 0xF8, 0x00, 0x00
        });
        // the phone list of input 11: +420730012221, inverted semi-octets, the closing 0
        g.At(406).Bytes({0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xEF, 0xDD, 0xED, 0x00, 0x00});
        // the phone list of input 12: +420730013332, +4369000444, inverted semi-octets, the closing 0
        g.At(416).Bytes({
            0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xEF, 0xCC, 0xDC, 0x00, 0xF5, 0x6E, 0xCB, 0x69, 0xFF, 0xBF, 0xBB, 0x00, 0x00
        });
        // the phone list of input 13: +420730014443, inverted semi-octets, the closing 0
        g.At(434).Bytes({0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xEF, 0xBB, 0xCB, 0x00, 0x00});
        // the phone list of input 14: +420730015554, +4369000518, inverted semi-octets, the closing 0
        g.At(444).Bytes({
            0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xEF, 0xAA, 0xBA, 0x00, 0xF5, 0x6E, 0xCB, 0x69, 0xFF, 0xAF, 0x7E, 0x00, 0x00
        });
        // the phone list of input 15: +420730016665, inverted semi-octets, the closing 0
        g.At(462).Bytes({0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xEF, 0x99, 0xA9, 0x00, 0x00});
        // the phone list of input 16: +420730017776, +4369000592, inverted semi-octets, the closing 0
        g.At(472).Bytes({
            0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xEF, 0x88, 0x98, 0x00, 0xF5, 0x6E, 0xCB, 0x69, 0xFF, 0xAF, 0xD6, 0x00, 0x00
        });
        // the phone list of input 17: +420730018887, inverted semi-octets, the closing 0
        g.At(490).Bytes({0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xEF, 0x77, 0x87, 0x00, 0x00});
        // the phone list of input 18: +420730019998, +4369000666, inverted semi-octets, the closing 0
        g.At(500).Bytes({
            0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xEF, 0x66, 0x76, 0x00, 0xF5, 0x6E, 0xCB, 0x69, 0xFF, 0x9F, 0x99, 0x00, 0x00
        });
        // the phone list of input 19: +420730021109, inverted semi-octets, the closing 0
        g.At(518).Bytes({0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xDF, 0xEE, 0x6F, 0x00, 0x00});
        // the phone list of input 20: +420730022220, +4369000740, inverted semi-octets, the closing 0
        g.At(528).Bytes({
            0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xDF, 0xDD, 0xFD, 0x00, 0xF5, 0x6E, 0xCB, 0x69, 0xFF, 0x8F, 0xFB, 0x00, 0x00
        });
        // the phone list of input 21: +420730023331, inverted semi-octets, the closing 0
        g.At(546).Bytes({0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xDF, 0xCC, 0xEC, 0x00, 0x00});
        // the phone list of input 22: +420730024442, +4369000814, inverted semi-octets, the closing 0
        g.At(556).Bytes({
            0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xDF, 0xBB, 0xDB, 0x00, 0xF5, 0x6E, 0xCB, 0x69, 0xFF, 0x7F, 0xBE, 0x00, 0x00
        });
        // the phone list of input 23: +420730025553, inverted semi-octets, the closing 0
        g.At(574).Bytes({0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xDF, 0xAA, 0xCA, 0x00, 0x00});
        // the phone list of input 24: +420730026664, +4369000888, inverted semi-octets, the closing 0
        g.At(584).Bytes({
            0xF3, 0x6E, 0xDB, 0x8F, 0xFC, 0xDF, 0x99, 0xB9, 0x00, 0xF5, 0x6E, 0xCB, 0x69, 0xFF, 0x7F, 0x77, 0x00, 0x00
        });
    } else {
        // the phone lists of inputs 9-24: empty
        g.At(323).Zeros(16);
    }
    // "eeTemperTexts": L->M, M->H, H->M, M->L
    g.At(all ? 602 : 339).Texts({"nad L", "v\xFD\x9A" "e H", "zp\xE1tky H", "mr\xE1z"});
    // "eeInits": PIN, service centre, fax prefix
    g.At(all ? 629 : 366).Texts({"2468", "+420602909909", "FAX od BX"});
    // fax gateway +420603111222, inverted semi-octets
    g.At(all ? 658 : 395).Bytes({0xF3, 0x6E, 0xDB, 0x9F, 0xCF, 0xEE, 0xDE, 0xDD, 0x00});
    // device code (in use), credit question
    g.At(all ? 667 : 404).Texts({"kod77", "*101*1#"});
    // credit answer to +4207770001, inverted semi-octets
    g.At(all ? 681 : 418).Bytes({0xF5, 0x6E, 0xDB, 0x8F, 0x88, 0xFF, 0xEF, 0x00});
    return g.Take();
}
inline std::vector<std::uint8_t> Qv4xGoldenImage() { return Qv4xGoldenImageOf(24); }
inline std::vector<std::uint8_t> Qv4xVariantGoldenImage() { return Qv4xGoldenImageOf(8); }

}  // namespace qv::test
