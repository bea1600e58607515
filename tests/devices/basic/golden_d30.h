// The golden configuration of the 30-D3-82 terminal unit, firmware 1.0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/devices/basic/golden_image.h"

namespace qv::test {

// The file: every option, level and hysteresis set by name (the levels in
// the built-in units), each text of another length than its neighbours,
// each flag unlike the one beside it.
inline std::string D30GoldenXml() {
    // The XML and the image below are kept in step by hand, so a change to a value here needs the
    // matching bytes changed in D30GoldenImage. The users are named T0 to T7 here but T1 to T8 in
    // the image. For example, AcceptSMSFrom is True for T0, T2, T4 and T5, and byte 131 lists T1,
    // T3, T5 and T6. Neighbouring texts alternate between lengths, such as "dn1" and "dn2x", so
    // each text table has its own size. Neighbouring flags differ, so a bit shifted by one
    // position changes the image.
    return GoldenFile("30-D3-82", "1.0", R"xml(
<General>
  <SendAlwaysToT0>False</SendAlwaysToT0>
  <SendSwitchReport>True</SendSwitchReport>
  <SendPowerReport>False</SendPowerReport>
  <OffOnLowBat>True</OffOnLowBat>
  <EnableDataCalls>False</EnableDataCalls>
  <UseDeviceCode>True</UseDeviceCode>
  <ValidityPeriod>6</ValidityPeriod>
  <InitStrings>
    <StationName>Vyhybka 30</StationName>
    <PIN>13579</PIN>
    <SCA>+420602909909</SCA>
    <MsgOnPowerUp>napajeni ok</MsgOnPowerUp>
    <MsgOnPowerDown>vypadek</MsgOnPowerDown>
    <MsgOnSwitchOn>start</MsgOnSwitchOn>
    <MsgOnSwitchOff>konec prace</MsgOnSwitchOff>
  </InitStrings>
  <AllPhonesInternational>True</AllPhonesInternational>
</General>
<DigitalInputs>
  <DigitalInput name="1"><Name>dn1</Name><StateL>dl1</StateL><StateH>dh1</StateH><MessageLH>du1</MessageLH>
      <MessageHL>dd1</MessageHL><MentionInState>False</MentionInState><SendOnTransitionLH>False</SendOnTransitionLH>
      <SendOnTransitionHL>True</SendOnTransitionHL><Invert>True</Invert></DigitalInput>
  <DigitalInput name="2"><Name>dn2x</Name><StateL>dl2x</StateL><StateH>dh2x</StateH><MessageLH>du2x</MessageLH>
      <MessageHL>dd2x</MessageHL><MentionInState>False</MentionInState>
      <SendOnTransitionLH>False</SendOnTransitionLH><SendOnTransitionHL>True</SendOnTransitionHL>
      <Invert>True</Invert></DigitalInput>
  <DigitalInput name="3"><Name>dn3</Name><StateL>dl3</StateL><StateH>dh3</StateH><MessageLH>du3</MessageLH>
      <MessageHL>dd3</MessageHL><MentionInState>True</MentionInState><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendOnTransitionHL>False</SendOnTransitionHL><Invert>False</Invert></DigitalInput>
  <DigitalInput name="4"><Name>dn4x</Name><StateL>dl4x</StateL><StateH>dh4x</StateH><MessageLH>du4x</MessageLH>
      <MessageHL>dd4x</MessageHL><MentionInState>False</MentionInState><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendOnTransitionHL>False</SendOnTransitionHL><Invert>True</Invert></DigitalInput>
  <DigitalInput name="5"><Name>dn5</Name><StateL>dl5</StateL><StateH>dh5</StateH><MessageLH>du5</MessageLH>
      <MessageHL>dd5</MessageHL><MentionInState>True</MentionInState><SendOnTransitionLH>False</SendOnTransitionLH>
      <SendOnTransitionHL>True</SendOnTransitionHL><Invert>False</Invert></DigitalInput>
  <DigitalInput name="6"><Name>dn6x</Name><StateL>dl6x</StateL><StateH>dh6x</StateH><MessageLH>du6x</MessageLH>
      <MessageHL>dd6x</MessageHL><MentionInState>True</MentionInState><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendOnTransitionHL>False</SendOnTransitionHL><Invert>False</Invert></DigitalInput>
  <DigitalInput name="7"><Name>dn7</Name><StateL>dl7</StateL><StateH>dh7</StateH><MessageLH>du7</MessageLH>
      <MessageHL>dd7</MessageHL><MentionInState>False</MentionInState><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendOnTransitionHL>False</SendOnTransitionHL><Invert>True</Invert></DigitalInput>
  <DigitalInput name="8"><Name>dn8x</Name><StateL>dl8x</StateL><StateH>dh8x</StateH><MessageLH>du8x</MessageLH>
      <MessageHL>dd8x</MessageHL><MentionInState>True</MentionInState><SendOnTransitionLH>False</SendOnTransitionLH>
      <SendOnTransitionHL>True</SendOnTransitionHL><Invert>False</Invert></DigitalInput>
  <DigitalInput name="9"><Name>dn9</Name><StateL>dl9</StateL><StateH>dh9</StateH><MessageLH>du9</MessageLH>
      <MessageHL>dd9</MessageHL><MentionInState>False</MentionInState><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendOnTransitionHL>False</SendOnTransitionHL><Invert>True</Invert></DigitalInput>
  <DigitalInput name="10"><Name>dn10x</Name><StateL>dl10x</StateL><StateH>dh10x</StateH><MessageLH>du10x</MessageLH>
      <MessageHL>dd10x</MessageHL><MentionInState>True</MentionInState><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendOnTransitionHL>False</SendOnTransitionHL><Invert>False</Invert></DigitalInput>
  <DigitalInput name="11"><Name>dn11</Name><StateL>dl11</StateL><StateH>dh11</StateH><MessageLH>du11</MessageLH>
      <MessageHL>dd11</MessageHL><MentionInState>True</MentionInState><SendOnTransitionLH>False</SendOnTransitionLH>
      <SendOnTransitionHL>True</SendOnTransitionHL><Invert>False</Invert></DigitalInput>
  <DigitalInput name="12"><Name>dn12x</Name><StateL>dl12x</StateL><StateH>dh12x</StateH><MessageLH>du12x</MessageLH>
      <MessageHL>dd12x</MessageHL><MentionInState>True</MentionInState>
      <SendOnTransitionLH>False</SendOnTransitionLH><SendOnTransitionHL>True</SendOnTransitionHL>
      <Invert>False</Invert></DigitalInput>
  <DigitalInput name="13"><Name>dn13</Name><StateL>dl13</StateL><StateH>dh13</StateH><MessageLH>du13</MessageLH>
      <MessageHL>dd13</MessageHL><MentionInState>True</MentionInState><SendOnTransitionLH>False</SendOnTransitionLH>
      <SendOnTransitionHL>True</SendOnTransitionHL><Invert>False</Invert></DigitalInput>
  <DigitalInput name="14"><Name>dn14x</Name><StateL>dl14x</StateL><StateH>dh14x</StateH><MessageLH>du14x</MessageLH>
      <MessageHL>dd14x</MessageHL><MentionInState>False</MentionInState>
      <SendOnTransitionLH>True</SendOnTransitionLH><SendOnTransitionHL>False</SendOnTransitionHL>
      <Invert>True</Invert></DigitalInput>
  <DigitalInput name="15"><Name>dn15</Name><StateL>dl15</StateL><StateH>dh15</StateH><MessageLH>du15</MessageLH>
      <MessageHL>dd15</MessageHL><MentionInState>False</MentionInState>
      <SendOnTransitionLH>False</SendOnTransitionLH><SendOnTransitionHL>True</SendOnTransitionHL>
      <Invert>True</Invert></DigitalInput>
  <DigitalInput name="16"><Name>dn16x</Name><StateL>dl16x</StateL><StateH>dh16x</StateH><MessageLH>du16x</MessageLH>
      <MessageHL>dd16x</MessageHL><MentionInState>False</MentionInState>
      <SendOnTransitionLH>True</SendOnTransitionLH><SendOnTransitionHL>False</SendOnTransitionHL>
      <Invert>True</Invert></DigitalInput>
  <DigitalInput name="17"><Name>dn17</Name><StateL>dl17</StateL><StateH>dh17</StateH><MessageLH>du17</MessageLH>
      <MessageHL>dd17</MessageHL><MentionInState>True</MentionInState><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendOnTransitionHL>False</SendOnTransitionHL><Invert>False</Invert></DigitalInput>
  <DigitalInput name="18"><Name>dn18x</Name><StateL>dl18x</StateL><StateH>dh18x</StateH><MessageLH>du18x</MessageLH>
      <MessageHL>dd18x</MessageHL><MentionInState>True</MentionInState><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendOnTransitionHL>False</SendOnTransitionHL><Invert>True</Invert></DigitalInput>
  <DigitalInput name="19"><Name>dn19</Name><StateL>dl19</StateL><StateH>dh19</StateH><MessageLH>du19</MessageLH>
      <MessageHL>dd19</MessageHL><MentionInState>False</MentionInState>
      <SendOnTransitionLH>False</SendOnTransitionLH><SendOnTransitionHL>True</SendOnTransitionHL>
      <Invert>False</Invert></DigitalInput>
  <DigitalInput name="20"><Name>dn20x</Name><StateL>dl20x</StateL><StateH>dh20x</StateH><MessageLH>du20x</MessageLH>
      <MessageHL>dd20x</MessageHL><MentionInState>False</MentionInState>
      <SendOnTransitionLH>True</SendOnTransitionLH><SendOnTransitionHL>False</SendOnTransitionHL>
      <Invert>True</Invert></DigitalInput>
  <DigitalInput name="21"><Name>dn21</Name><StateL>dl21</StateL><StateH>dh21</StateH><MessageLH>du21</MessageLH>
      <MessageHL>dd21</MessageHL><MentionInState>False</MentionInState><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendOnTransitionHL>False</SendOnTransitionHL><Invert>True</Invert></DigitalInput>
  <DigitalInput name="22"><Name>dn22x</Name><StateL>dl22x</StateL><StateH>dh22x</StateH><MessageLH>du22x</MessageLH>
      <MessageHL>dd22x</MessageHL><MentionInState>True</MentionInState>
      <SendOnTransitionLH>False</SendOnTransitionLH><SendOnTransitionHL>True</SendOnTransitionHL>
      <Invert>False</Invert></DigitalInput>
  <DigitalInput name="23"><Name>dn23</Name><StateL>dl23</StateL><StateH>dh23</StateH><MessageLH>du23</MessageLH>
      <MessageHL>dd23</MessageHL><MentionInState>True</MentionInState><SendOnTransitionLH>False</SendOnTransitionLH>
      <SendOnTransitionHL>True</SendOnTransitionHL><Invert>False</Invert></DigitalInput>
  <DigitalInput name="24"><Name>dn24x</Name><StateL>dl24x</StateL><StateH>dh24x</StateH><MessageLH>du24x</MessageLH>
      <MessageHL>dd24x</MessageHL><MentionInState>False</MentionInState>
      <SendOnTransitionLH>False</SendOnTransitionLH><SendOnTransitionHL>True</SendOnTransitionHL>
      <Invert>True</Invert></DigitalInput>
  <DigitalInput name="25"><Name>dn25</Name><StateL>dl25</StateL><StateH>dh25</StateH><MessageLH>du25</MessageLH>
      <MessageHL>dd25</MessageHL><MentionInState>True</MentionInState><SendOnTransitionLH>False</SendOnTransitionLH>
      <SendOnTransitionHL>True</SendOnTransitionHL><Invert>False</Invert></DigitalInput>
  <DigitalInput name="26"><Name>dn26x</Name><StateL>dl26x</StateL><StateH>dh26x</StateH><MessageLH>du26x</MessageLH>
      <MessageHL>dd26x</MessageHL><MentionInState>False</MentionInState>
      <SendOnTransitionLH>False</SendOnTransitionLH><SendOnTransitionHL>True</SendOnTransitionHL>
      <Invert>True</Invert></DigitalInput>
  <DigitalInput name="27"><Name>dn27</Name><StateL>dl27</StateL><StateH>dh27</StateH><MessageLH>du27</MessageLH>
      <MessageHL>dd27</MessageHL><MentionInState>False</MentionInState><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendOnTransitionHL>False</SendOnTransitionHL><Invert>True</Invert></DigitalInput>
  <DigitalInput name="28"><Name>dn28x</Name><StateL>dl28x</StateL><StateH>dh28x</StateH><MessageLH>du28x</MessageLH>
      <MessageHL>dd28x</MessageHL><MentionInState>True</MentionInState>
      <SendOnTransitionLH>False</SendOnTransitionLH><SendOnTransitionHL>True</SendOnTransitionHL>
      <Invert>False</Invert></DigitalInput>
  <DigitalInput name="29"><Name>dn29</Name><StateL>dl29</StateL><StateH>dh29</StateH><MessageLH>du29</MessageLH>
      <MessageHL>dd29</MessageHL><MentionInState>False</MentionInState><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendOnTransitionHL>False</SendOnTransitionHL><Invert>True</Invert></DigitalInput>
  <DigitalInput name="30"><Name>dn30x</Name><StateL>dl30x</StateL><StateH>dh30x</StateH><MessageLH>du30x</MessageLH>
      <MessageHL>dd30x</MessageHL><MentionInState>False</MentionInState>
      <SendOnTransitionLH>False</SendOnTransitionLH><SendOnTransitionHL>True</SendOnTransitionHL>
      <Invert>True</Invert></DigitalInput>
  <DigitalInput name="31"><Name>dn31</Name><StateL>dl31</StateL><StateH>dh31</StateH><MessageLH>du31</MessageLH>
      <MessageHL>dd31</MessageHL><MentionInState>True</MentionInState><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendOnTransitionHL>False</SendOnTransitionHL><Invert>False</Invert></DigitalInput>
  <DigitalInput name="32"><Name>dn32x</Name><StateL>dl32x</StateL><StateH>dh32x</StateH><MessageLH>du32x</MessageLH>
      <MessageHL>dd32x</MessageHL><MentionInState>True</MentionInState><SendOnTransitionLH>True</SendOnTransitionLH>
      <SendOnTransitionHL>False</SendOnTransitionHL><Invert>False</Invert></DigitalInput>
</DigitalInputs>
<DigitalOutputs>
  <DigitalOutput name="1"><Name>on1</Name><StateL>ol1</StateL><StateH>oh1</StateH>
      <ImpulseCommand>oi1</ImpulseCommand><MentionInState>False</MentionInState><ImpulseLength>0.5</ImpulseLength>
      <Negate>True</Negate></DigitalOutput>
  <DigitalOutput name="2"><Name>on2x</Name><StateL>ol2x</StateL><StateH>oh2x</StateH>
      <ImpulseCommand>oi2x</ImpulseCommand><MentionInState>True</MentionInState><ImpulseLength>1.2</ImpulseLength>
      <Negate>False</Negate></DigitalOutput>
  <DigitalOutput name="3"><Name>on3</Name><StateL>ol3</StateL><StateH>oh3</StateH>
      <ImpulseCommand>oi3</ImpulseCommand><MentionInState>True</MentionInState><ImpulseLength>0.7</ImpulseLength>
      <Negate>False</Negate></DigitalOutput>
  <DigitalOutput name="4"><Name>on4x</Name><StateL>ol4x</StateL><StateH>oh4x</StateH>
      <ImpulseCommand>oi4x</ImpulseCommand><MentionInState>True</MentionInState><ImpulseLength>2.5</ImpulseLength>
      <Negate>False</Negate></DigitalOutput>
  <DigitalOutput name="5"><Name>on5</Name><StateL>ol5</StateL><StateH>oh5</StateH>
      <ImpulseCommand>oi5</ImpulseCommand><MentionInState>False</MentionInState><ImpulseLength>0.3</ImpulseLength>
      <Negate>True</Negate></DigitalOutput>
  <DigitalOutput name="6"><Name>on6x</Name><StateL>ol6x</StateL><StateH>oh6x</StateH>
      <ImpulseCommand>oi6x</ImpulseCommand><MentionInState>True</MentionInState><ImpulseLength>1.8</ImpulseLength>
      <Negate>False</Negate></DigitalOutput>
  <DigitalOutput name="7"><Name>on7</Name><StateL>ol7</StateL><StateH>oh7</StateH>
      <ImpulseCommand>oi7</ImpulseCommand><MentionInState>False</MentionInState><ImpulseLength>0.9</ImpulseLength>
      <Negate>True</Negate></DigitalOutput>
  <DigitalOutput name="8"><Name>on8x</Name><StateL>ol8x</StateL><StateH>oh8x</StateH>
      <ImpulseCommand>oi8x</ImpulseCommand><MentionInState>False</MentionInState><ImpulseLength>4.0</ImpulseLength>
      <Negate>True</Negate></DigitalOutput>
</DigitalOutputs>
<AnalogInputs>
  <AnalogInput name="1"><TextOnTransitionLM>lm1x</TextOnTransitionLM><TextOnTransitionML>ml1</TextOnTransitionML>
      <TextOnTransitionMH>mh1x</TextOnTransitionMH><TextOnTransitionHM>hm1</TextOnTransitionHM>
      <ValueInState>False</ValueInState><MentionInState>True</MentionInState><Name>an1</Name><Negate>True</Negate>
      <StateL>sl1x</StateL><SendOnTransitionLM>False</SendOnTransitionLM>
      <SendOnTransitionML>True</SendOnTransitionML><Level1>30 %</Level1><Hyst1>5 %</Hyst1><StateM>sm1</StateM>
      <SendOnTransitionMH>True</SendOnTransitionMH><SendOnTransitionHM>False</SendOnTransitionHM>
      <Level2>70 %</Level2><Hyst2>3 %</Hyst2><StateH>sh1x</StateH></AnalogInput>
  <AnalogInput name="2"><TextOnTransitionLM>lm2</TextOnTransitionLM><TextOnTransitionML>ml2x</TextOnTransitionML>
      <TextOnTransitionMH>mh2</TextOnTransitionMH><TextOnTransitionHM>hm2x</TextOnTransitionHM>
      <ValueInState>True</ValueInState><MentionInState>False</MentionInState><Name>an2x</Name><Negate>False</Negate>
      <StateL>sl2</StateL><SendOnTransitionLM>False</SendOnTransitionLM>
      <SendOnTransitionML>True</SendOnTransitionML><Level1>20 %</Level1><Hyst1>4 %</Hyst1><StateM>sm2x</StateM>
      <SendOnTransitionMH>False</SendOnTransitionMH><SendOnTransitionHM>True</SendOnTransitionHM>
      <Level2>80 %</Level2><Hyst2>6 %</Hyst2><StateH>sh2</StateH></AnalogInput>
  <AnalogInput name="3"><TextOnTransitionLM>lm3x</TextOnTransitionLM><TextOnTransitionML>ml3</TextOnTransitionML>
      <TextOnTransitionMH>mh3x</TextOnTransitionMH><TextOnTransitionHM>hm3</TextOnTransitionHM>
      <ValueInState>True</ValueInState><MentionInState>False</MentionInState><Name>an3</Name><Negate>True</Negate>
      <StateL>sl3x</StateL><SendOnTransitionLM>True</SendOnTransitionLM>
      <SendOnTransitionML>False</SendOnTransitionML><Level1>40 %</Level1><Hyst1>2 %</Hyst1><StateM>sm3</StateM>
      <SendOnTransitionMH>True</SendOnTransitionMH><SendOnTransitionHM>False</SendOnTransitionHM>
      <Level2>60 %</Level2><Hyst2>7 %</Hyst2><StateH>sh3x</StateH></AnalogInput>
  <AnalogInput name="4"><TextOnTransitionLM>lm4</TextOnTransitionLM><TextOnTransitionML>ml4x</TextOnTransitionML>
      <TextOnTransitionMH>mh4</TextOnTransitionMH><TextOnTransitionHM>hm4x</TextOnTransitionHM>
      <ValueInState>False</ValueInState><MentionInState>True</MentionInState><Name>an4x</Name><Negate>False</Negate>
      <StateL>sl4</StateL><SendOnTransitionLM>False</SendOnTransitionLM>
      <SendOnTransitionML>True</SendOnTransitionML><Level1>4 V</Level1><Hyst1>1 V</Hyst1><StateM>sm4x</StateM>
      <SendOnTransitionMH>True</SendOnTransitionMH><SendOnTransitionHM>False</SendOnTransitionHM>
      <Level2>18 V</Level2><Hyst2>10 V</Hyst2><StateH>sh4</StateH></AnalogInput>
  <AnalogInput name="5"><TextOnTransitionLM>lm5x</TextOnTransitionLM><TextOnTransitionML>ml5</TextOnTransitionML>
      <TextOnTransitionMH>mh5x</TextOnTransitionMH><TextOnTransitionHM>hm5</TextOnTransitionHM>
      <ValueInState>False</ValueInState><MentionInState>True</MentionInState><Name>an5</Name><Negate>False</Negate>
      <StateL>sl5x</StateL><SendOnTransitionLM>False</SendOnTransitionLM>
      <SendOnTransitionML>True</SendOnTransitionML><Level1>9 V</Level1><Hyst1>9 V</Hyst1><StateM>sm5</StateM>
      <SendOnTransitionMH>False</SendOnTransitionMH><SendOnTransitionHM>True</SendOnTransitionHM>
      <Level2>22 V</Level2><Hyst2>2 V</Hyst2><StateH>sh5x</StateH></AnalogInput>
  <AnalogInput name="6"><TextOnTransitionLM>lm6</TextOnTransitionLM><TextOnTransitionML>ml6x</TextOnTransitionML>
      <TextOnTransitionMH>mh6</TextOnTransitionMH><TextOnTransitionHM>hm6x</TextOnTransitionHM>
      <ValueInState>True</ValueInState><MentionInState>False</MentionInState><Name>an6x</Name><Negate>False</Negate>
      <StateL>sl6</StateL><SendOnTransitionLM>True</SendOnTransitionLM>
      <SendOnTransitionML>False</SendOnTransitionML><Level1>0.5 A</Level1><Hyst1>0.3 A</Hyst1><StateM>sm6x</StateM>
      <SendOnTransitionMH>False</SendOnTransitionMH><SendOnTransitionHM>True</SendOnTransitionHM>
      <Level2>1.9 A</Level2><Hyst2>0.8 A</Hyst2><StateH>sh6</StateH></AnalogInput>
  <AnalogInput name="7"><TextOnTransitionLM>lm7x</TextOnTransitionLM><TextOnTransitionML>ml7</TextOnTransitionML>
      <TextOnTransitionMH>mh7x</TextOnTransitionMH><TextOnTransitionHM>hm7</TextOnTransitionHM>
      <ValueInState>False</ValueInState><MentionInState>True</MentionInState><Name>an7</Name><Negate>True</Negate>
      <StateL>sl7x</StateL><SendOnTransitionLM>True</SendOnTransitionLM>
      <SendOnTransitionML>False</SendOnTransitionML><Level1>0.8 A</Level1><Hyst1>0.7 A</Hyst1><StateM>sm7</StateM>
      <SendOnTransitionMH>False</SendOnTransitionMH><SendOnTransitionHM>True</SendOnTransitionHM>
      <Level2>2.5 A</Level2><Hyst2>0.4 A</Hyst2><StateH>sh7x</StateH></AnalogInput>
  <AnalogInput name="8"><TextOnTransitionLM>lm8</TextOnTransitionLM><TextOnTransitionML>ml8x</TextOnTransitionML>
      <TextOnTransitionMH>mh8</TextOnTransitionMH><TextOnTransitionHM>hm8x</TextOnTransitionHM>
      <ValueInState>True</ValueInState><MentionInState>False</MentionInState><Name>an8x</Name><Negate>True</Negate>
      <StateL>sl8</StateL><SendOnTransitionLM>True</SendOnTransitionLM>
      <SendOnTransitionML>False</SendOnTransitionML><Level1>6 V</Level1><Hyst1>5 V</Hyst1><StateM>sm8x</StateM>
      <SendOnTransitionMH>True</SendOnTransitionMH><SendOnTransitionHM>False</SendOnTransitionHM>
      <Level2>23 V</Level2><Hyst2>6 V</Hyst2><StateH>sh8</StateH></AnalogInput>
  <AnalogInput name="9"><TextOnTransitionLM>lm9x</TextOnTransitionLM><TextOnTransitionML>ml9</TextOnTransitionML>
      <TextOnTransitionMH>mh9x</TextOnTransitionMH><TextOnTransitionHM>hm9</TextOnTransitionHM>
      <ValueInState>False</ValueInState><MentionInState>True</MentionInState><Name>an9</Name><Negate>True</Negate>
      <StateL>sl9x</StateL><SendOnTransitionLM>False</SendOnTransitionLM>
      <SendOnTransitionML>True</SendOnTransitionML><Level1>70 °C</Level1><Hyst1>20 °C</Hyst1><StateM>sm9</StateM>
      <SendOnTransitionMH>True</SendOnTransitionMH><SendOnTransitionHM>False</SendOnTransitionHM>
      <Level2>170 °C</Level2><Hyst2>9 °C</Hyst2><StateH>sh9x</StateH></AnalogInput>
</AnalogInputs>
<PhoneNumbers>
  <User name="T0"><Phone>+420602123456</Phone><AcceptSMSFrom>True</AcceptSMSFrom><SendEventsTo>False</SendEventsTo>
      </User>
  <User name="T1"><Phone>+4670825135</Phone><AcceptSMSFrom>False</AcceptSMSFrom><SendEventsTo>True</SendEventsTo>
      </User>
  <User name="T2"><Phone>+420603111222</Phone><AcceptSMSFrom>True</AcceptSMSFrom><SendEventsTo>False</SendEventsTo>
      </User>
  <User name="T3"><Phone>+4366412345</Phone><AcceptSMSFrom>False</AcceptSMSFrom><SendEventsTo>True</SendEventsTo>
      </User>
  <User name="T4"><Phone>+420604222333</Phone><AcceptSMSFrom>True</AcceptSMSFrom><SendEventsTo>False</SendEventsTo>
      </User>
  <User name="T5"><Phone>+4915123456</Phone><AcceptSMSFrom>True</AcceptSMSFrom><SendEventsTo>False</SendEventsTo>
      </User>
  <User name="T6"><Phone>+420605333444</Phone><AcceptSMSFrom>False</AcceptSMSFrom><SendEventsTo>True</SendEventsTo>
      </User>
  <User name="T7"><Phone>+4850123456</Phone><AcceptSMSFrom>False</AcceptSMSFrom><SendEventsTo>True</SendEventsTo>
      </User>
</PhoneNumbers>
)xml");
}

// The bytes the device holds for it, from the 30-D3-82 field table; the level words from the
// shown values: raw = (65535 x (shown - lo) + (hi - lo) div 2) div (hi - lo) - 32768, a
// hysteresis (65535 x shown + (hi - lo) div 2) div (hi - lo).
inline std::vector<std::uint8_t> D30GoldenImage() {
    // The header is written as one unbroken run of bytes: five, four, eight, two and one words
    // fill bytes 0 to 39, then 3 fixed bytes, 19 zero bytes and the 2-byte length end at byte 63.
    // Every later At call starts where the one before it ended. Each pointer word therefore equals
    // its table's start, and the gap between two pointers is that table's size. For example, 412 -
    // 245 = 167 is 135 characters of input names plus 32 one-byte ends. The last phone entry, at
    // 1677, is 8 bytes long and ends at 1685, which is the used length stored at byte 62.
    TGoldenImage g;
    // pointers of "eeDinNames", "eeDinStatesH", "eeDinStatesL", "eeDinMsgsLH", "eeDinMsgsHL"
    g.At(0).Words({245, 412, 579, 746, 913});
    // pointers of "eeDoutNames", "eeDoutStatesH", "eeDoutStatesL", "eeDoutImps"
    g.At(10).Words({1080, 1116, 1152, 1188});
    // pointers of "eeAinNames", "eeAinStatesL", "eeAinStatesM", "eeAinStatesH", "eeAinMsgsML", "eeAinMsgsLM",
    // "eeAinMsgsHM", "eeAinMsgsMH"
    g.At(18).Words({1224, 1264, 1305, 1345, 1386, 1426, 1467, 1507});
    // pointers of "eeInits", "eeTelNumbers"
    g.At(34).Words({1548, 1617});
    // pointer of "eeOptions"
    g.At(38).Words({64});
    // the fixed bytes 42 A5, the checksum: 1 + the sum of bytes 0-41, mod 256
    g.At(40).Bytes({0x42, 0xA5, 0x82});
    // reserved
    g.At(43).Zeros(19);
    // used length 1685, high byte first
    g.At(62).Bytes({0x06, 0x95});
    // "eeOptions": 64 reserved bytes
    g.At(64).Zeros(64);
    // In these flag bytes, bit n stands for item n + 1 of a group of eight. For example, 0x35 is
    // 0011 0101, which sets bits 0, 2, 4 and 5 and so gives T1, T3, T5 and T6. Likewise 0xB4 sets
    // bits 2, 4, 5 and 7 and so gives inputs 3, 5, 6 and 8. The 32 digital inputs fill four bytes
    // for each flag. The nine analogue inputs need a second byte for each flag, and only bit 0 of
    // that byte is used, for input 9. This block is 35 bytes long and ends at 162, and the level
    // words begin at 163.
    g.At(128).Bytes({
        0x28,  // 128 options 1: messages on switching (bit 3), off on a flat battery (bit 5)
        0x80,  // 129 options 2: commands begin with the PIN (bit 7)
        0xAC,  // 130 validity period: 6 days
        0x35,  // 131 commands accepted from T1, T3, T5, T6
        0xCA,  // 132 events sent to T2, T4, T7, T8
        0xB4,  // 133 inputs 3, 5, 6, 8: in the state message
        0x1E,  // 134 inputs 10, 11, 12, 13: in the state message
        0x63,  // 135 inputs 17, 18, 22, 23: in the state message
        0xC9,  // 136 inputs 25, 28, 31, 32: in the state message
        0x6C,  // 137 inputs 3, 4, 6, 7: message on L->H
        0xA3,  // 138 inputs 9, 10, 14, 16: message on L->H
        0x1B,  // 139 inputs 17, 18, 20, 21: message on L->H
        0xD4,  // 140 inputs 27, 29, 31, 32: message on L->H
        0x93,  // 141 inputs 1, 2, 5, 8: message on H->L
        0x5C,  // 142 inputs 11, 12, 13, 15: message on H->L
        0xE4,  // 143 inputs 19, 22, 23, 24: message on H->L
        0x2B,  // 144 inputs 25, 26, 28, 30: message on H->L
        0x4B,  // 145 inputs 1, 2, 4, 7: inverted
        0xE1,  // 146 inputs 9, 14, 15, 16: inverted
        0x9A,  // 147 inputs 18, 20, 21, 24: inverted
        0x36,  // 148 inputs 26, 27, 29, 30: inverted
        0x2E,  // 149 outputs 2, 3, 4, 6 in the state message
        0xD1,  // 150 outputs 1, 5, 7, 8 negated
        0x59,  // 151 analogue inputs 1, 4, 5, 7: state in the state message
        0x01,  // 152 analogue input 9: yes
        0xA6,  // 153 analogue inputs 2, 3, 6, 8: value in the state message
        0x00,  // 154 analogue input 9: no
        0x1B,  // 155 analogue inputs 1, 2, 4, 5: message on M->L
        0x01,  // 156 analogue input 9: yes
        0xE4,  // 157 analogue inputs 3, 6, 7, 8: message on L->M
        0x00,  // 158 analogue input 9: no
        0x72,  // 159 analogue inputs 2, 5, 6, 7: message on H->M
        0x00,  // 160 analogue input 9: no
        0x8D,  // 161 analogue inputs 1, 3, 4, 8: message on M->H
        0x01   // 162 analogue input 9: yes
    });
    // level 1 of analogue inputs 1-9, shown 30 %, 20 %, 40 %, 4 V, 9 V, 0.5 A, 0.8 A, 6 V, 70 °C
    g.At(163).Words({52429, 45875, 58982, 40960, 51200, 43008, 49152, 45056, 55705});
    // level 2, shown 70 %, 80 %, 60 %, 18 V, 22 V, 1.9 A, 2.5 A, 23 V, 170 °C
    g.At(181).Words({13107, 19660, 6553, 4095, 12287, 6143, 18431, 14335, 22937});
    // hysteresis 1, shown 5 %, 4 %, 2 %, 1 V, 9 V, 0.3 A, 0.7 A, 5 V, 20 °C
    g.At(199).Words({3277, 2621, 1311, 2048, 18432, 6144, 14336, 10240, 6554});
    // hysteresis 2, shown 3 %, 6 %, 7 %, 10 V, 2 V, 0.8 A, 0.4 A, 6 V, 9 °C
    g.At(217).Words({1966, 3932, 4587, 20480, 4096, 16384, 8192, 12288, 2949});
    // The four word tables each hold 9 two-byte words, or 18 bytes. They therefore start at 163,
    // 181, 199 and 217 and end at 234, so this pair of bytes starts at 235. 0xC5 is 1100 0101,
    // which sets bits 0, 2, 6 and 7, matching Negate True on analogue inputs 1, 3, 7 and 8. Input
    // 9 has its own bit 0 in byte 236. The eight impulse bytes that follow end at 244, where the
    // input name table begins. Each impulse byte is the shown length times ten, so 0.5 s gives 5
    // and 4.0 s gives 40.
    g.At(235).Bytes({
        0xC5,  // 235 analogue inputs 1, 3, 7, 8 inverted
        0x01   // 236 analogue input 9 inverted
    });
    // impulse lengths of outputs 1-8 in tenths of a second
    g.At(237).Bytes({5, 12, 7, 25, 3, 18, 9, 40});
    // "eeDinNames"
    g.At(245).Texts({
        "dn1", "dn2x", "dn3", "dn4x", "dn5", "dn6x", "dn7", "dn8x", "dn9", "dn10x", "dn11", "dn12x", "dn13", "dn14x",
        "dn15", "dn16x", "dn17", "dn18x", "dn19", "dn20x", "dn21", "dn22x", "dn23", "dn24x", "dn25", "dn26x", "dn27",
        "dn28x", "dn29", "dn30x", "dn31", "dn32x"
    });
    // "eeDinStatesH"
    g.At(412).Texts({
        "dh1", "dh2x", "dh3", "dh4x", "dh5", "dh6x", "dh7", "dh8x", "dh9", "dh10x", "dh11", "dh12x", "dh13", "dh14x",
        "dh15", "dh16x", "dh17", "dh18x", "dh19", "dh20x", "dh21", "dh22x", "dh23", "dh24x", "dh25", "dh26x", "dh27",
        "dh28x", "dh29", "dh30x", "dh31", "dh32x"
    });
    // "eeDinStatesL"
    g.At(579).Texts({
        "dl1", "dl2x", "dl3", "dl4x", "dl5", "dl6x", "dl7", "dl8x", "dl9", "dl10x", "dl11", "dl12x", "dl13", "dl14x",
        "dl15", "dl16x", "dl17", "dl18x", "dl19", "dl20x", "dl21", "dl22x", "dl23", "dl24x", "dl25", "dl26x", "dl27",
        "dl28x", "dl29", "dl30x", "dl31", "dl32x"
    });
    // "eeDinMsgsLH"
    g.At(746).Texts({
        "du1", "du2x", "du3", "du4x", "du5", "du6x", "du7", "du8x", "du9", "du10x", "du11", "du12x", "du13", "du14x",
        "du15", "du16x", "du17", "du18x", "du19", "du20x", "du21", "du22x", "du23", "du24x", "du25", "du26x", "du27",
        "du28x", "du29", "du30x", "du31", "du32x"
    });
    // "eeDinMsgsHL"
    g.At(913).Texts({
        "dd1", "dd2x", "dd3", "dd4x", "dd5", "dd6x", "dd7", "dd8x", "dd9", "dd10x", "dd11", "dd12x", "dd13", "dd14x",
        "dd15", "dd16x", "dd17", "dd18x", "dd19", "dd20x", "dd21", "dd22x", "dd23", "dd24x", "dd25", "dd26x", "dd27",
        "dd28x", "dd29", "dd30x", "dd31", "dd32x"
    });
    // "eeDoutNames"
    g.At(1080).Texts({"on1", "on2x", "on3", "on4x", "on5", "on6x", "on7", "on8x"});
    // "eeDoutStatesH"
    g.At(1116).Texts({"oh1", "oh2x", "oh3", "oh4x", "oh5", "oh6x", "oh7", "oh8x"});
    // "eeDoutStatesL"
    g.At(1152).Texts({"ol1", "ol2x", "ol3", "ol4x", "ol5", "ol6x", "ol7", "ol8x"});
    // "eeDoutImps"
    g.At(1188).Texts({"oi1", "oi2x", "oi3", "oi4x", "oi5", "oi6x", "oi7", "oi8x"});
    // "eeAinNames"
    g.At(1224).Texts({"an1", "an2x", "an3", "an4x", "an5", "an6x", "an7", "an8x", "an9"});
    // "eeAinStatesL"
    g.At(1264).Texts({"sl1x", "sl2", "sl3x", "sl4", "sl5x", "sl6", "sl7x", "sl8", "sl9x"});
    // "eeAinStatesM"
    g.At(1305).Texts({"sm1", "sm2x", "sm3", "sm4x", "sm5", "sm6x", "sm7", "sm8x", "sm9"});
    // "eeAinStatesH"
    g.At(1345).Texts({"sh1x", "sh2", "sh3x", "sh4", "sh5x", "sh6", "sh7x", "sh8", "sh9x"});
    // "eeAinMsgsML"
    g.At(1386).Texts({"ml1", "ml2x", "ml3", "ml4x", "ml5", "ml6x", "ml7", "ml8x", "ml9"});
    // "eeAinMsgsLM"
    g.At(1426).Texts({"lm1x", "lm2", "lm3x", "lm4", "lm5x", "lm6", "lm7x", "lm8", "lm9x"});
    // "eeAinMsgsHM"
    g.At(1467).Texts({"hm1", "hm2x", "hm3", "hm4x", "hm5", "hm6x", "hm7", "hm8x", "hm9"});
    // "eeAinMsgsMH"
    g.At(1507).Texts({"mh1x", "mh2", "mh3x", "mh4", "mh5x", "mh6", "mh7x", "mh8", "mh9x"});
    // "eeInits"
    g.At(1548).Texts({"Vyhybka 30", "13579", "+420602909909", "napajeni ok", "vypadek", "start", "konec prace"});
    // "eeTelNumbers": T1 +420602123456, inverted semi-octets
    g.At(1617).Bytes({0xF3, 0x6E, 0xDB, 0x9F, 0xDF, 0xDE, 0xBC, 0x9A, 0x00});
    // T2 +4670825135, inverted semi-octets
    g.At(1626).Bytes({0xF5, 0x6E, 0x9B, 0xF8, 0xD7, 0xEA, 0xAC, 0x00});
    // T3 +420603111222, inverted semi-octets
    g.At(1634).Bytes({0xF3, 0x6E, 0xDB, 0x9F, 0xCF, 0xEE, 0xDE, 0xDD, 0x00});
    // T4 +4366412345, inverted semi-octets
    g.At(1643).Bytes({0xF5, 0x6E, 0xCB, 0x99, 0xEB, 0xCD, 0xAB, 0x00});
    // T5 +420604222333, inverted semi-octets
    g.At(1651).Bytes({0xF3, 0x6E, 0xDB, 0x9F, 0xBF, 0xDD, 0xCD, 0xCC, 0x00});
    // T6 +4915123456, inverted semi-octets
    g.At(1660).Bytes({0xF5, 0x6E, 0x6B, 0xAE, 0xDE, 0xBC, 0x9A, 0x00});
    // T7 +420605333444, inverted semi-octets
    g.At(1668).Bytes({0xF3, 0x6E, 0xDB, 0x9F, 0xAF, 0xCC, 0xBC, 0xBB, 0x00});
    // T8 +4850123456, inverted semi-octets
    g.At(1677).Bytes({0xF5, 0x6E, 0x7B, 0xFA, 0xDE, 0xBC, 0x9A, 0x00});
    // Take is the last call on g, so it comes after all the At writes above. The text tables take
    // each text's length plus one byte. For example, the outputs' names are 28 characters plus 8
    // ends, 36 bytes, which is 1116 - 1080, and the seven init texts are 62 characters plus 7
    // ends, 69 bytes, which is 1617 - 1548. The phone entries take 9 bytes for a 12-digit number
    // and 8 bytes for a 10-digit one, each with a closing 0x00. Adding a character to any text
    // shifts every later table, its pointer word in the header and the used length.
    return g.Take();
}

}  // namespace qv::test
