// The golden configurations of the 31/32-D3-82 terminals, one a firmware
// generation (1.7, 2.0, 3.0).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/devices/basic/golden_image.h"

namespace qv::test {

// The files in parts: every option set by name, each text of another length
// than its neighbours, each flag unlike the one beside it; from firmware 2
// every event goes to its own phones, and firmware 3 adds the access point.
inline const char* const kDedorusGoldenGeneral = R"xml(
<General>
  <SendStateToT0>True</SendStateToT0>
  <DataCallsEnable>False</DataCallsEnable>
  <AuthenticationByPIN>True</AuthenticationByPIN>
  <ValidityPeriod>4</ValidityPeriod>
  <InitStrings>
    <StationName>Vyhybka 12</StationName>
    <PIN>4321</PIN>
    <QVLanguage>enu</QVLanguage>
  </InitStrings>
  <AllPhonesInternational>True</AllPhonesInternational>
</General>
)xml";
// The firmware 3 variant of the General section. It adds GprsEnable and, inside InitStrings,
// GprsApn, and keeps every other value identical to the older section. The extra "internet.cz"
// text is what grows "eeInits" in the generation 3 image. That growth shifts "eeTelNumbers" from
// 307 to 319 and "eeSendEvents" from 435 to 447. The twelve bytes follow from the eleven
// characters of the text plus one more byte, the same spacing every other text in the image shows.
inline const char* const kDedorusGoldenGeneralV3 = R"xml(
<General>
  <GprsEnable>False</GprsEnable>
  <SendStateToT0>True</SendStateToT0>
  <DataCallsEnable>False</DataCallsEnable>
  <AuthenticationByPIN>True</AuthenticationByPIN>
  <ValidityPeriod>4</ValidityPeriod>
  <InitStrings>
    <StationName>Vyhybka 12</StationName>
    <PIN>4321</PIN>
    <QVLanguage>enu</QVLanguage>
    <GprsApn>internet.cz</GprsApn>
  </InitStrings>
  <AllPhonesInternational>True</AllPhonesInternational>
</General>
)xml";
// Eight digital outputs shared by all three generations. Their text lengths alternate between 3
// and 4 characters, so the names region at 143 spans 4×4 + 4×5 = 36 bytes and ends at 179.
// PulseLength in seconds becomes tenths in the bytes at 135, so 0.5 becomes 5 and 4.0 becomes 40.
// InStateMessage true on outputs 2, 3, 4 and 6 yields 0x2E at 133, and Negate true on 1, 5, 7 and
// 8 yields 0xD1 at 134.
inline const char* const kDedorusGoldenOutputs = R"xml(
<DigitalOutputs>
  <DigitalOutput name="1"><Name>on1</Name><StateL>ol1</StateL><StateH>oh1</StateH><Impulse>oi1</Impulse>
      <InStateMessage>False</InStateMessage><PulseLength>0.5</PulseLength><Negate>True</Negate></DigitalOutput>
  <DigitalOutput name="2"><Name>on2x</Name><StateL>ol2x</StateL><StateH>oh2x</StateH><Impulse>oi2x</Impulse>
      <InStateMessage>True</InStateMessage><PulseLength>1.2</PulseLength><Negate>False</Negate></DigitalOutput>
  <DigitalOutput name="3"><Name>on3</Name><StateL>ol3</StateL><StateH>oh3</StateH><Impulse>oi3</Impulse>
      <InStateMessage>True</InStateMessage><PulseLength>0.7</PulseLength><Negate>False</Negate></DigitalOutput>
  <DigitalOutput name="4"><Name>on4x</Name><StateL>ol4x</StateL><StateH>oh4x</StateH><Impulse>oi4x</Impulse>
      <InStateMessage>True</InStateMessage><PulseLength>2.5</PulseLength><Negate>False</Negate></DigitalOutput>
  <DigitalOutput name="5"><Name>on5</Name><StateL>ol5</StateL><StateH>oh5</StateH><Impulse>oi5</Impulse>
      <InStateMessage>False</InStateMessage><PulseLength>0.3</PulseLength><Negate>True</Negate></DigitalOutput>
  <DigitalOutput name="6"><Name>on6x</Name><StateL>ol6x</StateL><StateH>oh6x</StateH><Impulse>oi6x</Impulse>
      <InStateMessage>True</InStateMessage><PulseLength>1.8</PulseLength><Negate>False</Negate></DigitalOutput>
  <DigitalOutput name="7"><Name>on7</Name><StateL>ol7</StateL><StateH>oh7</StateH><Impulse>oi7</Impulse>
      <InStateMessage>False</InStateMessage><PulseLength>0.9</PulseLength><Negate>True</Negate></DigitalOutput>
  <DigitalOutput name="8"><Name>on8x</Name><StateL>ol8x</StateL><StateH>oh8x</StateH><Impulse>oi8x</Impulse>
      <InStateMessage>False</InStateMessage><PulseLength>4.0</PulseLength><Negate>True</Negate></DigitalOutput>
</DigitalOutputs>
)xml";
// The firmware 1 phone section, where each user also carries SendEventsTo. Those eight flags are
// packed into the single byte at 132: bit j stands for T(j + 1), so T2, T4, T7 and T8 give bits 1,
// 3, 6 and 7, which is 0xCA. AcceptSMSFrom fills byte 131 the same way: T1, T3, T5 and T6 give
// bits 0, 2, 4 and 5, which is 0x35. The numbers alternate between 12 and 10 digits, which makes
// their stored texts alternate between 16 and 14 characters.
inline const char* const kDedorusGoldenPhonesV1 = R"xml(
<PhoneNumbers>
  <User name="T1"><Phone>+420602123456</Phone><AcceptSMSFrom>True</AcceptSMSFrom><SendEventsTo>False</SendEventsTo>
      </User>
  <User name="T2"><Phone>+4670825135</Phone><AcceptSMSFrom>False</AcceptSMSFrom><SendEventsTo>True</SendEventsTo>
      </User>
  <User name="T3"><Phone>+420603111222</Phone><AcceptSMSFrom>True</AcceptSMSFrom><SendEventsTo>False</SendEventsTo>
      </User>
  <User name="T4"><Phone>+4366412345</Phone><AcceptSMSFrom>False</AcceptSMSFrom><SendEventsTo>True</SendEventsTo>
      </User>
  <User name="T5"><Phone>+420604222333</Phone><AcceptSMSFrom>True</AcceptSMSFrom><SendEventsTo>False</SendEventsTo>
      </User>
  <User name="T6"><Phone>+4915123456</Phone><AcceptSMSFrom>True</AcceptSMSFrom><SendEventsTo>False</SendEventsTo>
      </User>
  <User name="T7"><Phone>+420605333444</Phone><AcceptSMSFrom>False</AcceptSMSFrom><SendEventsTo>True</SendEventsTo>
      </User>
  <User name="T8"><Phone>+4850123456</Phone><AcceptSMSFrom>False</AcceptSMSFrom><SendEventsTo>True</SendEventsTo>
      </User>
</PhoneNumbers>
)xml";
// The phone section from firmware 2 on, with the same numbers and AcceptSMSFrom flags but no
// SendEventsTo. Per-event recipients move to the SendEvents section, and byte 132 of the image
// drops to 0 for these generations. The eight stored numbers take 4×(16 + 1) + 4×(14 + 1) = 128
// bytes. In generation 2 they therefore run from 307 up to 435, which is the "eeSendEvents"
// pointer, and in generation 3 from 319 up to 447.
inline const char* const kDedorusGoldenPhones = R"xml(
<PhoneNumbers>
  <User name="T1"><Phone>+420602123456</Phone><AcceptSMSFrom>True</AcceptSMSFrom></User>
  <User name="T2"><Phone>+4670825135</Phone><AcceptSMSFrom>False</AcceptSMSFrom></User>
  <User name="T3"><Phone>+420603111222</Phone><AcceptSMSFrom>True</AcceptSMSFrom></User>
  <User name="T4"><Phone>+4366412345</Phone><AcceptSMSFrom>False</AcceptSMSFrom></User>
  <User name="T5"><Phone>+420604222333</Phone><AcceptSMSFrom>True</AcceptSMSFrom></User>
  <User name="T6"><Phone>+4915123456</Phone><AcceptSMSFrom>True</AcceptSMSFrom></User>
  <User name="T7"><Phone>+420605333444</Phone><AcceptSMSFrom>False</AcceptSMSFrom></User>
  <User name="T8"><Phone>+4850123456</Phone><AcceptSMSFrom>False</AcceptSMSFrom></User>
</PhoneNumbers>
)xml";
// The per-event recipient table used by firmware 2 and 3. It has 133 entries with hex codes 00
// through 84, each holding one flag per phone T1 through T8. The image stores one byte per code in
// the same order, written in blocks of sixteen codes, so its last block holds just the five codes
// 80 to 84. Adding or removing a code here changes the used length at 62. That length is 435 + 133
// = 568 for generation 2 and 447 + 133 = 580 for generation 3.
inline const char* const kDedorusGoldenSendEvents = R"xml(
<SendEvents>
  <SendEvent code="00"><T1>True</T1><T2>True</T2><T3>False</T3><T4>True</T4><T5>False</T5><T6>False</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="01"><T1>False</T1><T2>False</T2><T3>False</T3><T4>False</T4><T5>True</T5><T6>True</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="02"><T1>True</T1><T2>False</T2><T3>True</T3><T4>False</T4><T5>True</T5><T6>False</T6>
      <T7>True</T7><T8>False</T8></SendEvent>
  <SendEvent code="03"><T1>False</T1><T2>True</T2><T3>False</T3><T4>True</T4><T5>True</T5><T6>True</T6><T7>True</T7>
      <T8>False</T8></SendEvent>
  <SendEvent code="04"><T1>True</T1><T2>True</T2><T3>True</T3><T4>True</T4><T5>True</T5><T6>False</T6><T7>False</T7>
      <T8>True</T8></SendEvent>
  <SendEvent code="05"><T1>False</T1><T2>False</T2><T3>True</T3><T4>False</T4><T5>False</T5><T6>False</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="06"><T1>True</T1><T2>False</T2><T3>False</T3><T4>True</T4><T5>False</T5><T6>True</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="07"><T1>False</T1><T2>True</T2><T3>True</T3><T4>True</T4><T5>False</T5><T6>False</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="08"><T1>True</T1><T2>True</T2><T3>False</T3><T4>False</T4><T5>True</T5><T6>True</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="09"><T1>False</T1><T2>False</T2><T3>False</T3><T4>True</T4><T5>True</T5><T6>False</T6>
      <T7>True</T7><T8>False</T8></SendEvent>
  <SendEvent code="0A"><T1>True</T1><T2>False</T2><T3>True</T3><T4>True</T4><T5>True</T5><T6>True</T6><T7>True</T7>
      <T8>False</T8></SendEvent>
  <SendEvent code="0B"><T1>False</T1><T2>True</T2><T3>False</T3><T4>False</T4><T5>False</T5><T6>True</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="0C"><T1>True</T1><T2>True</T2><T3>True</T3><T4>False</T4><T5>False</T5><T6>False</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="0D"><T1>False</T1><T2>False</T2><T3>True</T3><T4>True</T4><T5>False</T5><T6>True</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="0E"><T1>True</T1><T2>False</T2><T3>False</T3><T4>False</T4><T5>True</T5><T6>False</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="0F"><T1>False</T1><T2>True</T2><T3>True</T3><T4>False</T4><T5>True</T5><T6>True</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="10"><T1>True</T1><T2>True</T2><T3>False</T3><T4>True</T4><T5>True</T5><T6>False</T6><T7>True</T7>
      <T8>False</T8></SendEvent>
  <SendEvent code="11"><T1>False</T1><T2>False</T2><T3>False</T3><T4>False</T4><T5>False</T5><T6>False</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="12"><T1>True</T1><T2>False</T2><T3>True</T3><T4>False</T4><T5>False</T5><T6>True</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="13"><T1>False</T1><T2>True</T2><T3>False</T3><T4>True</T4><T5>False</T5><T6>False</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="14"><T1>True</T1><T2>True</T2><T3>True</T3><T4>True</T4><T5>False</T5><T6>True</T6><T7>True</T7>
      <T8>True</T8></SendEvent>
  <SendEvent code="15"><T1>False</T1><T2>False</T2><T3>True</T3><T4>False</T4><T5>True</T5><T6>False</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="16"><T1>True</T1><T2>False</T2><T3>False</T3><T4>True</T4><T5>True</T5><T6>True</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="17"><T1>False</T1><T2>True</T2><T3>True</T3><T4>True</T4><T5>True</T5><T6>False</T6><T7>True</T7>
      <T8>False</T8></SendEvent>
  <SendEvent code="18"><T1>True</T1><T2>True</T2><T3>False</T3><T4>False</T4><T5>False</T5><T6>False</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="19"><T1>False</T1><T2>False</T2><T3>False</T3><T4>True</T4><T5>False</T5><T6>True</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="1A"><T1>True</T1><T2>False</T2><T3>True</T3><T4>True</T4><T5>False</T5><T6>False</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="1B"><T1>False</T1><T2>True</T2><T3>False</T3><T4>False</T4><T5>True</T5><T6>True</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="1C"><T1>True</T1><T2>True</T2><T3>True</T3><T4>False</T4><T5>True</T5><T6>False</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="1D"><T1>False</T1><T2>False</T2><T3>True</T3><T4>True</T4><T5>True</T5><T6>True</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="1E"><T1>True</T1><T2>False</T2><T3>False</T3><T4>False</T4><T5>False</T5><T6>True</T6>
      <T7>True</T7><T8>False</T8></SendEvent>
  <SendEvent code="1F"><T1>False</T1><T2>True</T2><T3>True</T3><T4>False</T4><T5>False</T5><T6>False</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="20"><T1>True</T1><T2>True</T2><T3>False</T3><T4>True</T4><T5>False</T5><T6>True</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="21"><T1>False</T1><T2>False</T2><T3>False</T3><T4>False</T4><T5>True</T5><T6>False</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="22"><T1>True</T1><T2>False</T2><T3>True</T3><T4>False</T4><T5>True</T5><T6>True</T6><T7>True</T7>
      <T8>True</T8></SendEvent>
  <SendEvent code="23"><T1>False</T1><T2>True</T2><T3>False</T3><T4>True</T4><T5>True</T5><T6>False</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="24"><T1>True</T1><T2>True</T2><T3>True</T3><T4>True</T4><T5>True</T5><T6>True</T6><T7>False</T7>
      <T8>False</T8></SendEvent>
  <SendEvent code="25"><T1>False</T1><T2>False</T2><T3>True</T3><T4>False</T4><T5>False</T5><T6>True</T6>
      <T7>True</T7><T8>False</T8></SendEvent>
  <SendEvent code="26"><T1>True</T1><T2>False</T2><T3>False</T3><T4>True</T4><T5>False</T5><T6>False</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="27"><T1>False</T1><T2>True</T2><T3>True</T3><T4>True</T4><T5>False</T5><T6>True</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="28"><T1>True</T1><T2>True</T2><T3>False</T3><T4>False</T4><T5>True</T5><T6>False</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="29"><T1>False</T1><T2>False</T2><T3>False</T3><T4>True</T4><T5>True</T5><T6>True</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="2A"><T1>True</T1><T2>False</T2><T3>True</T3><T4>True</T4><T5>True</T5><T6>False</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="2B"><T1>False</T1><T2>True</T2><T3>False</T3><T4>False</T4><T5>False</T5><T6>False</T6>
      <T7>True</T7><T8>False</T8></SendEvent>
  <SendEvent code="2C"><T1>True</T1><T2>True</T2><T3>True</T3><T4>False</T4><T5>False</T5><T6>True</T6><T7>True</T7>
      <T8>False</T8></SendEvent>
  <SendEvent code="2D"><T1>False</T1><T2>False</T2><T3>True</T3><T4>True</T4><T5>False</T5><T6>False</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="2E"><T1>True</T1><T2>False</T2><T3>False</T3><T4>False</T4><T5>True</T5><T6>True</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="2F"><T1>False</T1><T2>True</T2><T3>True</T3><T4>False</T4><T5>True</T5><T6>False</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="30"><T1>True</T1><T2>True</T2><T3>False</T3><T4>True</T4><T5>True</T5><T6>True</T6><T7>True</T7>
      <T8>True</T8></SendEvent>
  <SendEvent code="31"><T1>False</T1><T2>False</T2><T3>False</T3><T4>False</T4><T5>False</T5><T6>True</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="32"><T1>True</T1><T2>False</T2><T3>True</T3><T4>False</T4><T5>False</T5><T6>False</T6>
      <T7>True</T7><T8>False</T8></SendEvent>
  <SendEvent code="33"><T1>False</T1><T2>True</T2><T3>False</T3><T4>True</T4><T5>False</T5><T6>True</T6>
      <T7>True</T7><T8>False</T8></SendEvent>
  <SendEvent code="34"><T1>True</T1><T2>True</T2><T3>True</T3><T4>True</T4><T5>False</T5><T6>False</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="35"><T1>False</T1><T2>False</T2><T3>True</T3><T4>False</T4><T5>True</T5><T6>True</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="36"><T1>True</T1><T2>False</T2><T3>False</T3><T4>True</T4><T5>True</T5><T6>False</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="37"><T1>False</T1><T2>True</T2><T3>True</T3><T4>True</T4><T5>True</T5><T6>True</T6><T7>True</T7>
      <T8>True</T8></SendEvent>
  <SendEvent code="38"><T1>True</T1><T2>True</T2><T3>False</T3><T4>False</T4><T5>False</T5><T6>True</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="39"><T1>False</T1><T2>False</T2><T3>False</T3><T4>True</T4><T5>False</T5><T6>False</T6>
      <T7>True</T7><T8>False</T8></SendEvent>
  <SendEvent code="3A"><T1>True</T1><T2>False</T2><T3>True</T3><T4>True</T4><T5>False</T5><T6>True</T6><T7>True</T7>
      <T8>False</T8></SendEvent>
  <SendEvent code="3B"><T1>False</T1><T2>True</T2><T3>False</T3><T4>False</T4><T5>True</T5><T6>False</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="3C"><T1>True</T1><T2>True</T2><T3>True</T3><T4>False</T4><T5>True</T5><T6>True</T6><T7>False</T7>
      <T8>True</T8></SendEvent>
  <SendEvent code="3D"><T1>False</T1><T2>False</T2><T3>True</T3><T4>True</T4><T5>True</T5><T6>False</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="3E"><T1>True</T1><T2>False</T2><T3>False</T3><T4>False</T4><T5>False</T5><T6>False</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="3F"><T1>False</T1><T2>True</T2><T3>True</T3><T4>False</T4><T5>False</T5><T6>True</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="40"><T1>True</T1><T2>True</T2><T3>False</T3><T4>True</T4><T5>False</T5><T6>False</T6>
      <T7>True</T7><T8>False</T8></SendEvent>
  <SendEvent code="41"><T1>False</T1><T2>False</T2><T3>False</T3><T4>False</T4><T5>True</T5><T6>True</T6>
      <T7>True</T7><T8>False</T8></SendEvent>
  <SendEvent code="42"><T1>True</T1><T2>False</T2><T3>True</T3><T4>False</T4><T5>True</T5><T6>False</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="43"><T1>False</T1><T2>True</T2><T3>False</T3><T4>True</T4><T5>True</T5><T6>True</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="44"><T1>True</T1><T2>True</T2><T3>True</T3><T4>True</T4><T5>True</T5><T6>False</T6><T7>True</T7>
      <T8>True</T8></SendEvent>
  <SendEvent code="45"><T1>False</T1><T2>False</T2><T3>True</T3><T4>False</T4><T5>False</T5><T6>False</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="46"><T1>True</T1><T2>False</T2><T3>False</T3><T4>True</T4><T5>False</T5><T6>True</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="47"><T1>False</T1><T2>True</T2><T3>True</T3><T4>True</T4><T5>False</T5><T6>False</T6>
      <T7>True</T7><T8>False</T8></SendEvent>
  <SendEvent code="48"><T1>True</T1><T2>True</T2><T3>False</T3><T4>False</T4><T5>True</T5><T6>True</T6><T7>True</T7>
      <T8>False</T8></SendEvent>
  <SendEvent code="49"><T1>False</T1><T2>False</T2><T3>False</T3><T4>True</T4><T5>True</T5><T6>False</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="4A"><T1>True</T1><T2>False</T2><T3>True</T3><T4>True</T4><T5>True</T5><T6>True</T6><T7>False</T7>
      <T8>True</T8></SendEvent>
  <SendEvent code="4B"><T1>False</T1><T2>True</T2><T3>False</T3><T4>False</T4><T5>False</T5><T6>True</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="4C"><T1>True</T1><T2>True</T2><T3>True</T3><T4>False</T4><T5>False</T5><T6>False</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="4D"><T1>False</T1><T2>False</T2><T3>True</T3><T4>True</T4><T5>False</T5><T6>True</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="4E"><T1>True</T1><T2>False</T2><T3>False</T3><T4>False</T4><T5>True</T5><T6>False</T6>
      <T7>True</T7><T8>False</T8></SendEvent>
  <SendEvent code="4F"><T1>False</T1><T2>True</T2><T3>True</T3><T4>False</T4><T5>True</T5><T6>True</T6><T7>True</T7>
      <T8>False</T8></SendEvent>
  <SendEvent code="50"><T1>True</T1><T2>True</T2><T3>False</T3><T4>True</T4><T5>True</T5><T6>False</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="51"><T1>False</T1><T2>False</T2><T3>False</T3><T4>False</T4><T5>False</T5><T6>False</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="52"><T1>True</T1><T2>False</T2><T3>True</T3><T4>False</T4><T5>False</T5><T6>True</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="53"><T1>False</T1><T2>True</T2><T3>False</T3><T4>True</T4><T5>False</T5><T6>False</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="54"><T1>True</T1><T2>True</T2><T3>True</T3><T4>True</T4><T5>False</T5><T6>True</T6><T7>False</T7>
      <T8>False</T8></SendEvent>
  <SendEvent code="55"><T1>False</T1><T2>False</T2><T3>True</T3><T4>False</T4><T5>True</T5><T6>False</T6>
      <T7>True</T7><T8>False</T8></SendEvent>
  <SendEvent code="56"><T1>True</T1><T2>False</T2><T3>False</T3><T4>True</T4><T5>True</T5><T6>True</T6><T7>True</T7>
      <T8>False</T8></SendEvent>
  <SendEvent code="57"><T1>False</T1><T2>True</T2><T3>True</T3><T4>True</T4><T5>True</T5><T6>False</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="58"><T1>True</T1><T2>True</T2><T3>False</T3><T4>False</T4><T5>False</T5><T6>False</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="59"><T1>False</T1><T2>False</T2><T3>False</T3><T4>True</T4><T5>False</T5><T6>True</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="5A"><T1>True</T1><T2>False</T2><T3>True</T3><T4>True</T4><T5>False</T5><T6>False</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="5B"><T1>False</T1><T2>True</T2><T3>False</T3><T4>False</T4><T5>True</T5><T6>True</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="5C"><T1>True</T1><T2>True</T2><T3>True</T3><T4>False</T4><T5>True</T5><T6>False</T6><T7>True</T7>
      <T8>False</T8></SendEvent>
  <SendEvent code="5D"><T1>False</T1><T2>False</T2><T3>True</T3><T4>True</T4><T5>True</T5><T6>True</T6><T7>True</T7>
      <T8>False</T8></SendEvent>
  <SendEvent code="5E"><T1>True</T1><T2>False</T2><T3>False</T3><T4>False</T4><T5>False</T5><T6>True</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="5F"><T1>False</T1><T2>True</T2><T3>True</T3><T4>False</T4><T5>False</T5><T6>False</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="60"><T1>True</T1><T2>True</T2><T3>False</T3><T4>True</T4><T5>False</T5><T6>True</T6><T7>True</T7>
      <T8>True</T8></SendEvent>
  <SendEvent code="61"><T1>False</T1><T2>False</T2><T3>False</T3><T4>False</T4><T5>True</T5><T6>False</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="62"><T1>True</T1><T2>False</T2><T3>True</T3><T4>False</T4><T5>True</T5><T6>True</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="63"><T1>False</T1><T2>True</T2><T3>False</T3><T4>True</T4><T5>True</T5><T6>False</T6>
      <T7>True</T7><T8>False</T8></SendEvent>
  <SendEvent code="64"><T1>True</T1><T2>True</T2><T3>True</T3><T4>True</T4><T5>True</T5><T6>True</T6><T7>True</T7>
      <T8>False</T8></SendEvent>
  <SendEvent code="65"><T1>False</T1><T2>False</T2><T3>True</T3><T4>False</T4><T5>False</T5><T6>True</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="66"><T1>True</T1><T2>False</T2><T3>False</T3><T4>True</T4><T5>False</T5><T6>False</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="67"><T1>False</T1><T2>True</T2><T3>True</T3><T4>True</T4><T5>False</T5><T6>True</T6><T7>True</T7>
      <T8>True</T8></SendEvent>
  <SendEvent code="68"><T1>True</T1><T2>True</T2><T3>False</T3><T4>False</T4><T5>True</T5><T6>False</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="69"><T1>False</T1><T2>False</T2><T3>False</T3><T4>True</T4><T5>True</T5><T6>True</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="6A"><T1>True</T1><T2>False</T2><T3>True</T3><T4>True</T4><T5>True</T5><T6>False</T6><T7>True</T7>
      <T8>False</T8></SendEvent>
  <SendEvent code="6B"><T1>False</T1><T2>True</T2><T3>False</T3><T4>False</T4><T5>False</T5><T6>False</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="6C"><T1>True</T1><T2>True</T2><T3>True</T3><T4>False</T4><T5>False</T5><T6>True</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="6D"><T1>False</T1><T2>False</T2><T3>True</T3><T4>True</T4><T5>False</T5><T6>False</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="6E"><T1>True</T1><T2>False</T2><T3>False</T3><T4>False</T4><T5>True</T5><T6>True</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="6F"><T1>False</T1><T2>True</T2><T3>True</T3><T4>False</T4><T5>True</T5><T6>False</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="70"><T1>True</T1><T2>True</T2><T3>False</T3><T4>True</T4><T5>True</T5><T6>True</T6><T7>False</T7>
      <T8>False</T8></SendEvent>
  <SendEvent code="71"><T1>False</T1><T2>False</T2><T3>False</T3><T4>False</T4><T5>False</T5><T6>True</T6>
      <T7>True</T7><T8>False</T8></SendEvent>
  <SendEvent code="72"><T1>True</T1><T2>False</T2><T3>True</T3><T4>False</T4><T5>False</T5><T6>False</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="73"><T1>False</T1><T2>True</T2><T3>False</T3><T4>True</T4><T5>False</T5><T6>True</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="74"><T1>True</T1><T2>True</T2><T3>True</T3><T4>True</T4><T5>False</T5><T6>False</T6><T7>True</T7>
      <T8>True</T8></SendEvent>
  <SendEvent code="75"><T1>False</T1><T2>False</T2><T3>True</T3><T4>False</T4><T5>True</T5><T6>True</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="76"><T1>True</T1><T2>False</T2><T3>False</T3><T4>True</T4><T5>True</T5><T6>False</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="77"><T1>False</T1><T2>True</T2><T3>True</T3><T4>True</T4><T5>True</T5><T6>True</T6><T7>False</T7>
      <T8>False</T8></SendEvent>
  <SendEvent code="78"><T1>True</T1><T2>True</T2><T3>False</T3><T4>False</T4><T5>False</T5><T6>True</T6>
      <T7>True</T7><T8>False</T8></SendEvent>
  <SendEvent code="79"><T1>False</T1><T2>False</T2><T3>False</T3><T4>True</T4><T5>False</T5><T6>False</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="7A"><T1>True</T1><T2>False</T2><T3>True</T3><T4>True</T4><T5>False</T5><T6>True</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="7B"><T1>False</T1><T2>True</T2><T3>False</T3><T4>False</T4><T5>True</T5><T6>False</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="7C"><T1>True</T1><T2>True</T2><T3>True</T3><T4>False</T4><T5>True</T5><T6>True</T6><T7>True</T7>
      <T8>True</T8></SendEvent>
  <SendEvent code="7D"><T1>False</T1><T2>False</T2><T3>True</T3><T4>True</T4><T5>True</T5><T6>False</T6>
      <T7>False</T7><T8>False</T8></SendEvent>
  <SendEvent code="7E"><T1>True</T1><T2>False</T2><T3>False</T3><T4>False</T4><T5>False</T5><T6>False</T6>
      <T7>True</T7><T8>False</T8></SendEvent>
  <SendEvent code="7F"><T1>False</T1><T2>True</T2><T3>True</T3><T4>False</T4><T5>False</T5><T6>True</T6>
      <T7>True</T7><T8>False</T8></SendEvent>
  <SendEvent code="80"><T1>True</T1><T2>True</T2><T3>False</T3><T4>True</T4><T5>False</T5><T6>False</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="81"><T1>False</T1><T2>False</T2><T3>False</T3><T4>False</T4><T5>True</T5><T6>True</T6>
      <T7>False</T7><T8>True</T8></SendEvent>
  <SendEvent code="82"><T1>True</T1><T2>False</T2><T3>True</T3><T4>False</T4><T5>True</T5><T6>False</T6>
      <T7>True</T7><T8>True</T8></SendEvent>
  <SendEvent code="83"><T1>False</T1><T2>True</T2><T3>False</T3><T4>True</T4><T5>True</T5><T6>True</T6><T7>True</T7>
      <T8>True</T8></SendEvent>
  <SendEvent code="84"><T1>True</T1><T2>True</T2><T3>True</T3><T4>True</T4><T5>True</T5><T6>False</T6><T7>False</T7>
      <T8>False</T8></SendEvent>
</SendEvents>
)xml";

// Builds the firmware 1 golden file for the 31-D3-82 from the shared General and Outputs sections
// and the phone section that still carries SendEventsTo on each user. No SendEvents section is
// appended, matching the generation 1 image, which stops after "eeTelNumbers". The sections are
// joined in the order General, outputs, phones. Any change to these texts must be mirrored in
// DedorusGoldenImage(1), or the two goldens will disagree.
inline std::string DedorusGoldenXmlV1() {
    // Wrapping the first constant in std::string makes every following + a string append. Two bare
    // const char* pointers cannot be added together, so this conversion is what lets the chain
    // compile.
    return GoldenFile("31-D3-82", "1.7",
                      std::string(kDedorusGoldenGeneral) + kDedorusGoldenOutputs + kDedorusGoldenPhonesV1);
}
// The RHV shares the memory; only its catalogue of events differs.
inline std::string DedorusGoldenXmlV2(const char* device) {
    // The shared firmware 2 builder, where only the device string varies. The section order is
    // General, outputs, phones, then send events. Both device wrappers below compare against the
    // same generation 2 image.
    return GoldenFile(device, "2.0",
                      std::string(kDedorusGoldenGeneral) + kDedorusGoldenOutputs + kDedorusGoldenPhones +
                          kDedorusGoldenSendEvents);
}
// The firmware 2 golden file for the 31-D3-82.
inline std::string DedorusGoldenXmlV2() { return DedorusGoldenXmlV2("31-D3-82"); }
// The firmware 2 golden file for the 32-D3-82. It has the same body as the 31-D3-82 one, under the
// other device name.
inline std::string DedorusRhvGoldenXmlV2() { return DedorusGoldenXmlV2("32-D3-82"); }
// The firmware 3 golden file, built only for the 31-D3-82. It differs from generation 2 only in
// using the General section that includes the GPRS option and the access point text, and in the
// "3.0" version string.
inline std::string DedorusGoldenXmlV3() {
    return GoldenFile("31-D3-82", "3.0",
                      std::string(kDedorusGoldenGeneralV3) + kDedorusGoldenOutputs + kDedorusGoldenPhones +
                          kDedorusGoldenSendEvents);
}

// The bytes the devices hold for them, from the 31/32-D3-82 field table, for
// firmware generation 1, 2 or 3.
inline std::vector<std::uint8_t> DedorusGoldenImage(int generation) {
    // The header is written first, and its layout depends on the generation. Generation 1 has six
    // section pointers, so the "eeOptions" pointer sits at 12 and the fixed byte at 14.
    // Generations 2 and 3 add the "eeSendEvents" pointer, which pushes everything two bytes later
    // and shrinks the reserved run from 45 to 43 bytes. That keeps the used length at 62 in every
    // generation: 17 + 45 and 19 + 43 both reach 62. The header checksums can be traced by summing
    // bytes regardless of byte order. For generation 1, 143 + 179 + 215 + 251 + (1 + 31) + (1 +
    // 51) + 64 + 23 + 5 = 964, and 964 mod 256 = 196, plus 1 gives 0xC5. For generation 2 the sum
    // is 1176, which gives 152 + 1 = 0x99. For generation 3 it is 1393, which gives 113 + 1 =
    // 0x72. Any pointer change means recomputing the checksum.
    TGoldenImage g;
    if (generation == 1) {
        // pointers of "eeDoutNames", "eeDoutStatesH", "eeDoutStatesL", "eeDoutImps", "eeInits", "eeTelNumbers"
        g.At(0).Words({143, 179, 215, 251, 287, 307});
        // pointer of "eeOptions"
        g.At(12).Words({64});
        // the fixed byte 17, the mark of firmware 1 (5), the checksum: 1 + the sum of bytes 0-15, mod 256
        g.At(14).Bytes({0x17, 0x05, 0xC5});
        // reserved
        g.At(17).Zeros(45);
        // used length 435, high byte first
        g.At(62).Bytes({0x01, 0xB3});
        // "eeOptions": 64 reserved bytes
        g.At(64).Zeros(64);
    } else if (generation == 2) {
        // pointers of "eeDoutNames", "eeDoutStatesH", "eeDoutStatesL", "eeDoutImps", "eeInits", "eeTelNumbers",
        // "eeSendEvents"
        g.At(0).Words({143, 179, 215, 251, 287, 307, 435});
        // pointer of "eeOptions"
        g.At(14).Words({64});
        // the fixed byte 17, the mark of firmware 2 (37), the checksum: 1 + the sum of bytes 0-17, mod 256
        g.At(16).Bytes({0x17, 0x25, 0x99});
        // reserved
        g.At(19).Zeros(43);
        // used length 568, high byte first
        g.At(62).Bytes({0x02, 0x38});
        // "eeOptions": 64 reserved bytes
        g.At(64).Zeros(64);
    } else {
        // pointers of "eeDoutNames", "eeDoutStatesH", "eeDoutStatesL", "eeDoutImps", "eeInits", "eeTelNumbers",
        // "eeSendEvents"
        g.At(0).Words({143, 179, 215, 251, 287, 319, 447});
        // pointer of "eeOptions"
        g.At(14).Words({64});
        // the fixed byte 17, the mark of firmware 3 (230), the checksum: 1 + the sum of bytes 0-17, mod 256
        g.At(16).Bytes({0x17, 0xE6, 0x72});
        // reserved
        g.At(19).Zeros(43);
        // used length 580, high byte first
        g.At(62).Bytes({0x02, 0x44});
        // "eeOptions": 64 reserved bytes
        g.At(64).Zeros(64);
    }
    // The settings block at 128 through 134 is shared by all generations, with only byte 132
    // depending on the generation. In each flag byte, bit j stands for phone T(j + 1) or output j
    // + 1. For example, 0x2E is binary 0010 1110, whose bits 1, 2, 3 and 5 are outputs 2, 3, 4 and
    // 6. Bytes 135 through 142 follow with the pulse lengths, and the first text region starts
    // right after, at 143.
    g.At(128).Bytes({
        0x04,                           // 128 options 1: the state message also to T1 (bit 2)
        0x80,                           // 129 options 2: commands begin with the PIN (bit 7)
        0xAA,                           // 130 validity period: 4 days
        0x35,                           // 131 commands accepted from T1, T3, T5, T6
        generation == 1 ? 0xCA : 0x00,  // 132 events sent to T2, T4, T7, T8 (from firmware 2: not edited, 0)
        0x2E,                           // 133 outputs 2, 3, 4, 6 in the state message
        0xD1                            // 134 outputs 1, 5, 7, 8 negated
    });
    // pulse lengths of outputs 1-8 in tenths of a second
    g.At(135).Bytes({5, 12, 7, 25, 3, 18, 9, 40});
    // "eeDoutNames"
    g.At(143).Texts({"on1", "on2x", "on3", "on4x", "on5", "on6x", "on7", "on8x"});
    // "eeDoutStatesH"
    g.At(179).Texts({"oh1", "oh2x", "oh3", "oh4x", "oh5", "oh6x", "oh7", "oh8x"});
    // "eeDoutStatesL"
    g.At(215).Texts({"ol1", "ol2x", "ol3", "ol4x", "ol5", "ol6x", "ol7", "ol8x"});
    // "eeDoutImps"
    g.At(251).Texts({"oi1", "oi2x", "oi3", "oi4x", "oi5", "oi6x", "oi7", "oi8x"});
    // Only generation 3 appends the access point as a fourth text. "eeInits" spans 10 + 4 + 3
    // characters plus one byte per text, which is 20 bytes, from 287 up to 307. The added
    // "internet.cz" brings that end to 319, the offset used for the phone numbers just below.
    if (generation < 3) {
        // "eeInits": station, PIN, device language
        g.At(287).Texts({"Vyhybka 12", "4321", "enu"});
    } else {
        // "eeInits": station, PIN, device language, access point
        g.At(287).Texts({"Vyhybka 12", "4321", "enu", "internet.cz"});
    }
    // "eeTelNumbers": T1-T8 as semi-octet digit text: +420602123456, +4670825135, +420603111222, +4366412345,
    // +420604222333, +4915123456, +420605333444, +4850123456
    g.At(generation == 3 ? 319 : 307).Texts({
        "0C91246020214365", "0A916407281553", "0C91246030112122", "0A913466143254", "0C91246040223233",
        "0A919451214365", "0C91246050334344", "0A918405214365"
    });
    // Generation 1 has no send-event region, so its image ends at 435 as its used length says.
    // From generation 2, the table starts at the "eeSendEvents" pointer and the blocks advance by
    // 16 bytes each. In generation 2 they begin at 435, 451, 467 and so on up to 563, and
    // generation 3 adds 12 to every offset. The final five-byte block ends at 568 or 580, matching
    // the used length at 62. The ternaries must stay in step with the pointer words at 0.
    if (generation >= 2) {
        // "eeSendEvents": codes 00-0F: bit j for T(j + 1)
        g.At(generation == 3 ? 447 : 435).Bytes({
            0x0B, 0x30, 0x55, 0x7A, 0x9F, 0xC4, 0xE9, 0x0E, 0x33, 0x58, 0x7D, 0xA2, 0xC7, 0xEC, 0x11, 0x36
        });
        // codes 10-1F: bit j for T(j + 1)
        g.At(generation == 3 ? 463 : 451).Bytes({
            0x5B, 0x80, 0xA5, 0xCA, 0xEF, 0x14, 0x39, 0x5E, 0x83, 0xA8, 0xCD, 0xF2, 0x17, 0x3C, 0x61, 0x86
        });
        // codes 20-2F: bit j for T(j + 1)
        g.At(generation == 3 ? 479 : 467).Bytes({
            0xAB, 0xD0, 0xF5, 0x1A, 0x3F, 0x64, 0x89, 0xAE, 0xD3, 0xF8, 0x1D, 0x42, 0x67, 0x8C, 0xB1, 0xD6
        });
        // codes 30-3F: bit j for T(j + 1)
        g.At(generation == 3 ? 495 : 483).Bytes({
            0xFB, 0x20, 0x45, 0x6A, 0x8F, 0xB4, 0xD9, 0xFE, 0x23, 0x48, 0x6D, 0x92, 0xB7, 0xDC, 0x01, 0x26
        });
        // codes 40-4F: bit j for T(j + 1)
        g.At(generation == 3 ? 511 : 499).Bytes({
            0x4B, 0x70, 0x95, 0xBA, 0xDF, 0x04, 0x29, 0x4E, 0x73, 0x98, 0xBD, 0xE2, 0x07, 0x2C, 0x51, 0x76
        });
        // codes 50-5F: bit j for T(j + 1)
        g.At(generation == 3 ? 527 : 515).Bytes({
            0x9B, 0xC0, 0xE5, 0x0A, 0x2F, 0x54, 0x79, 0x9E, 0xC3, 0xE8, 0x0D, 0x32, 0x57, 0x7C, 0xA1, 0xC6
        });
        // codes 60-6F: bit j for T(j + 1)
        g.At(generation == 3 ? 543 : 531).Bytes({
            0xEB, 0x10, 0x35, 0x5A, 0x7F, 0xA4, 0xC9, 0xEE, 0x13, 0x38, 0x5D, 0x82, 0xA7, 0xCC, 0xF1, 0x16
        });
        // codes 70-7F: bit j for T(j + 1)
        g.At(generation == 3 ? 559 : 547).Bytes({
            0x3B, 0x60, 0x85, 0xAA, 0xCF, 0xF4, 0x19, 0x3E, 0x63, 0x88, 0xAD, 0xD2, 0xF7, 0x1C, 0x41, 0x66
        });
        // codes 80-84: bit j for T(j + 1)
        g.At(generation == 3 ? 575 : 563).Bytes({0x8B, 0xB0, 0xD5, 0xFA, 0x1F});
    }
    // The assembled bytes are returned as the expected device memory for the chosen generation.
    // Any generation other than 1 or 2 takes the generation 3 header, including values outside 1
    // to 3. Only generations below 3 get the three-text "eeInits", and only generation 3 places
    // the phone numbers at 319. A value such as 0 or 4 would therefore mix generation 3 header
    // pointers with parts of the other layouts.
    return g.Take();
}
// The firmware 1 image, the counterpart of DedorusGoldenXmlV1.
inline std::vector<std::uint8_t> DedorusGoldenImageV1() { return DedorusGoldenImage(1); }
// The firmware 2 image, compared against both DedorusGoldenXmlV2 and DedorusRhvGoldenXmlV2, since
// those two files share this memory.
inline std::vector<std::uint8_t> DedorusGoldenImageV2() { return DedorusGoldenImage(2); }
// The firmware 3 image, the counterpart of DedorusGoldenXmlV3.
inline std::vector<std::uint8_t> DedorusGoldenImageV3() { return DedorusGoldenImage(3); }

}  // namespace qv::test
