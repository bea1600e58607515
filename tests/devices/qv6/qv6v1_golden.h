// The QV6 version 1 golden configuration: a file typed by hand in which
// every text has another length than its neighbours in the memory and every
// flag byte another value than the byte beside it, and the bytes the device
// must receive for it, typed from the layout's field table with their
// addresses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/devices/kit/golden_image.h"
#include "tests/devices/qv6/qv6_crc.h"

namespace qv::test {

// Returns the file whose texts and flags Qv6V1GoldenImage spells out as bytes, e.g. PulseLength 12
// becomes byte 43 = 0x78, 120 tenths of a second.
inline std::string Qv6V1GoldenXml() {
    // A raw literal keeps the XML's quotes unescaped, and the text starts right after R"( so the
    // declaration is its first character.
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<EEPROMmap>
  <information><EepromSize>2048</EepromSize><Device>A0-D3-02</Device><Version>1.0</Version></information>
  <configuration>
    <General>
      <SendStateToT0>True</SendStateToT0>
      <AuthenticationByPIN>True</AuthenticationByPIN>
      <InitStrings>
        <StationName>Kotelna</StationName>
        <PIN>4321</PIN>
        <SendMainPowerOn>True</SendMainPowerOn>
        <TextMainPowerOn>sit ok</TextMainPowerOn>
        <SendMainPowerOff>False</SendMainPowerOff>
        <TextMainPowerOff>vypadek</TextMainPowerOff>
        <SendDeviceOn>True</SendDeviceOn>
        <TextDeviceOn>zap</TextDeviceOn>
        <SendDeviceOff>False</SendDeviceOff>
        <TextDeviceOff>vypnuto</TextDeviceOff>
      </InitStrings>
      <AllPhonesInternational>True</AllPhonesInternational>
    </General>
    <DigitalInputs>
      <DigitalInput name="1"><Name>Dv1</Name><StateL>Lo1</StateL><StateH>H1</StateH>
        <InStateMessage>False</InStateMessage><Negate>False</Negate>
        <SendOnTransitionLH>False</SendOnTransitionLH><TextOnTransitionLH>msgLH1</TextOnTransitionLH>
        <SendOnTransitionHL>True</SendOnTransitionHL><TextOnTransitionHL>msgHL_1</TextOnTransitionHL></DigitalInput>
      <DigitalInput name="2"><Name>Okno2</Name><StateL>Lowx2</StateL><StateH>Hig2</StateH>
        <InStateMessage>True</InStateMessage><Negate>False</Negate>
        <SendOnTransitionLH>False</SendOnTransitionLH><TextOnTransitionLH>msgLHxx2</TextOnTransitionLH>
        <SendOnTransitionHL>False</SendOnTransitionHL><TextOnTransitionHL>msgHL_xx2</TextOnTransitionHL></DigitalInput>
      <DigitalInput name="3"><Name>Dv3</Name><StateL>Lo3</StateL><StateH>H3</StateH>
        <InStateMessage>True</InStateMessage><Negate>False</Negate>
        <SendOnTransitionLH>True</SendOnTransitionLH><TextOnTransitionLH>msgLH3</TextOnTransitionLH>
        <SendOnTransitionHL>False</SendOnTransitionHL><TextOnTransitionHL>msgHL_3</TextOnTransitionHL></DigitalInput>
      <DigitalInput name="4"><Name>Okno4</Name><StateL>Lowx4</StateL><StateH>Hig4</StateH>
        <InStateMessage>False</InStateMessage><Negate>True</Negate>
        <SendOnTransitionLH>True</SendOnTransitionLH><TextOnTransitionLH>msgLHxx4</TextOnTransitionLH>
        <SendOnTransitionHL>False</SendOnTransitionHL><TextOnTransitionHL>msgHL_xx4</TextOnTransitionHL></DigitalInput>
      <DigitalInput name="5"><Name>Dv5</Name><StateL>Lo5</StateL><StateH>H5</StateH>
        <InStateMessage>True</InStateMessage><Negate>True</Negate>
        <SendOnTransitionLH>True</SendOnTransitionLH><TextOnTransitionLH>msgLH5</TextOnTransitionLH>
        <SendOnTransitionHL>False</SendOnTransitionHL><TextOnTransitionHL>msgHL_5</TextOnTransitionHL></DigitalInput>
      <DigitalInput name="6"><Name>Okno6</Name><StateL>Lowx6</StateL><StateH>Hig6</StateH>
        <InStateMessage>False</InStateMessage><Negate>False</Negate>
        <SendOnTransitionLH>True</SendOnTransitionLH><TextOnTransitionLH>msgLHxx6</TextOnTransitionLH>
        <SendOnTransitionHL>False</SendOnTransitionHL><TextOnTransitionHL>msgHL_xx6</TextOnTransitionHL></DigitalInput>
      <DigitalInput name="7"><Name>Dv7</Name><StateL>Lo7</StateL><StateH>H7</StateH>
        <InStateMessage>False</InStateMessage><Negate>False</Negate>
        <SendOnTransitionLH>False</SendOnTransitionLH><TextOnTransitionLH>msgLH7</TextOnTransitionLH>
        <SendOnTransitionHL>False</SendOnTransitionHL><TextOnTransitionHL>msgHL_7</TextOnTransitionHL></DigitalInput>
      <DigitalInput name="8"><Name>Okno8</Name><StateL>Lowx8</StateL><StateH>Hig8</StateH>
        <InStateMessage>True</InStateMessage><Negate>False</Negate>
        <SendOnTransitionLH>False</SendOnTransitionLH><TextOnTransitionLH>msgLHxx8</TextOnTransitionLH>
        <SendOnTransitionHL>True</SendOnTransitionHL><TextOnTransitionHL>msgHL_xx8</TextOnTransitionHL></DigitalInput>
    </DigitalInputs>
    <DigitalOutputs>
      <PulseLength>12</PulseLength>
      <DigitalOutput name="1"><Name>Rel1</Name><StateL>Vy1</StateL><StateH>Z1</StateH><Impulse>P1</Impulse>
        <Negate>True</Negate><InStateMessage>False</InStateMessage></DigitalOutput>
      <DigitalOutput name="2"><Name>Svetl2</Name><StateL>Vypx2</StateL><StateH>Zap2</StateH><Impulse>Pul2</Impulse>
        <Negate>False</Negate><InStateMessage>True</InStateMessage></DigitalOutput>
      <DigitalOutput name="3"><Name>Rel3</Name><StateL>Vy3</StateL><StateH>Z3</StateH><Impulse>P3</Impulse>
        <Negate>False</Negate><InStateMessage>True</InStateMessage></DigitalOutput>
      <DigitalOutput name="4"><Name>Svetl4</Name><StateL>Vypx4</StateL><StateH>Zap4</StateH><Impulse>Pul4</Impulse>
        <Negate>True</Negate><InStateMessage>False</InStateMessage></DigitalOutput>
      <DigitalOutput name="5"><Name>Rel5</Name><StateL>Vy5</StateL><StateH>Z5</StateH><Impulse>P5</Impulse>
        <Negate>False</Negate><InStateMessage>False</InStateMessage></DigitalOutput>
      <DigitalOutput name="6"><Name>Svetl6</Name><StateL>Vypx6</StateL><StateH>Zap6</StateH><Impulse>Pul6</Impulse>
        <Negate>False</Negate><InStateMessage>True</InStateMessage></DigitalOutput>
      <DigitalOutput name="7"><Name>Rel7</Name><StateL>Vy7</StateL><StateH>Z7</StateH><Impulse>P7</Impulse>
        <Negate>False</Negate><InStateMessage>True</InStateMessage></DigitalOutput>
      <DigitalOutput name="8"><Name>Svetl8</Name><StateL>Vypx8</StateL><StateH>Zap8</StateH><Impulse>Pul8</Impulse>
        <Negate>False</Negate><InStateMessage>False</InStateMessage></DigitalOutput>
    </DigitalOutputs>
    <Phones>
      <Phone name="T1"><Phone>+420602123405</Phone><AcceptSMSFrom>False</AcceptSMSFrom><SendEventsTo>True</SendEventsTo></Phone>
      <Phone name="T2"><Phone>+421905123</Phone><AcceptSMSFrom>True</AcceptSMSFrom><SendEventsTo>True</SendEventsTo></Phone>
      <Phone name="T3"><Phone>+420602123425</Phone><AcceptSMSFrom>False</AcceptSMSFrom><SendEventsTo>False</SendEventsTo></Phone>
      <Phone name="T4"><Phone>+421905323</Phone><AcceptSMSFrom>True</AcceptSMSFrom><SendEventsTo>False</SendEventsTo></Phone>
      <Phone name="T5"><Phone>+420602123445</Phone><AcceptSMSFrom>True</AcceptSMSFrom><SendEventsTo>False</SendEventsTo></Phone>
      <Phone name="T6"><Phone>+421905523</Phone><AcceptSMSFrom>False</AcceptSMSFrom><SendEventsTo>False</SendEventsTo></Phone>
      <Phone name="T7"><Phone>+420602123465</Phone><AcceptSMSFrom>True</AcceptSMSFrom><SendEventsTo>True</SendEventsTo></Phone>
      <Phone name="T8"><Phone>+421905723</Phone><AcceptSMSFrom>False</AcceptSMSFrom><SendEventsTo>True</SendEventsTo></Phone>
    </Phones>
  </configuration>
</EEPROMmap>
)";
}

// Addresses in decimal, as the pointers hold them; texts are their bytes and
// a 0 byte, numbers hexadecimal digit text (count, type, the digits in
// swapped pairs, F padding an odd count) and a 0 byte.
inline std::vector<std::uint8_t> Qv6V1GoldenImage() {
    // Chained writers continue where the previous one stopped: At sets the address, and each
    // Terminated, Bytes or Word moves past what it wrote, which the table addresses below confirm.
    TGoldenImage g;
    // The pointer table at 0..23 holds one 2-byte word per table, each equal to the At address
    // where that table is written below; its order is not memory order, since eeOptions comes last
    // at 22 yet points lowest, to 32. Byte 26 is written 0 here so the checksum loop reads a zero
    // for it.
    g.At(0).Word(44)    // "eeDinNames"
        .At(2).Word(84)     // "eeDOutNames"
        .At(4).Word(132)    // "eeDinStateH"
        .At(6).Word(164)    // "eeDinStateL"
        .At(8).Word(204)    // "eeOutStateH"
        .At(10).Word(236)   // "eeOutStateL"
        .At(12).Word(276)   // "eeOutImp"
        .At(14).Word(308)   // "eeMessInLH"
        .At(16).Word(372)   // "eeMessInHL"
        .At(18).Word(444)   // "eeInits"
        .At(20).Word(485)   // "eeTelNumbers"
        .At(22).Word(32)    // "eeOptions"
        .At(24).Bytes({0x1A, 0x37})
        .At(26).Bytes({0})  // the checksum, below
        .At(27).Zeros(3)
        .At(30).Bytes({0x02, 0x67});  // used length 615, high byte first
    // Bit n of each mask byte stands for item n+1: 0x5A sets bits 1, 3, 4 and 6, i.e. T2, T4, T5
    // and T7, the phones whose AcceptSMSFrom is True. No two neighbouring bytes are equal, so a
    // field read or written one byte off cannot match.
    g.At(32).Bytes({
        0xA0,  // 32: state message also to T0 (bit 5), PIN required (bit 7)
        0x05,  // 33: device-on text (bit 0), main-power-on text (bit 2)
        0xA9,  // 34: no control; a new configuration's value
        0x5A,  // 35: SMS accepted from T2, T4, T5, T7
        0xC3,  // 36: events sent to T1, T2, T7, T8
        0x96,  // 37: inputs 2, 3, 5, 8 in the state message
        0x3C,  // 38: inputs 3..6 send on L->H
        0x81,  // 39: inputs 1 and 8 send on H->L
        0x18,  // 40: inputs 4 and 5 negated
        0x66,  // 41: outputs 2, 3, 6, 7 in the state message
        0x09,  // 42: outputs 1 and 4 negated
        0x78,  // 43: pulse length 12.0 s in tenths
    });
    // Each line's next address is this one's plus its texts with their terminators: 44 + 4 + 6 + 4
    // + 6 = 64, and 64 + 20 = 84, where eeDOutNames points.
    g.At(44).Terminated("Dv1").Terminated("Okno2").Terminated("Dv3").Terminated("Okno4");
    g.At(64).Terminated("Dv5").Terminated("Okno6").Terminated("Dv7").Terminated("Okno8");
    // Output names alternate 5 and 7 bytes, 24 per four: 84 + 24 = 108, and 108 + 24 = 132.
    g.At(84).Terminated("Rel1").Terminated("Svetl2").Terminated("Rel3").Terminated("Svetl4");
    g.At(108).Terminated("Rel5").Terminated("Svetl6").Terminated("Rel7").Terminated("Svetl8");
    // eeDinStateH at 132 comes before eeDinStateL at 164 in memory, the reverse of the XML's
    // StateL, StateH order; 148 = 132 + 3 + 5 + 3 + 5.
    g.At(132).Terminated("H1").Terminated("Hig2").Terminated("H3").Terminated("Hig4");
    g.At(148).Terminated("H5").Terminated("Hig6").Terminated("H7").Terminated("Hig8");
    g.At(164).Terminated("Lo1").Terminated("Lowx2").Terminated("Lo3").Terminated("Lowx4");
    g.At(184).Terminated("Lo5").Terminated("Lowx6").Terminated("Lo7").Terminated("Lowx8");
    // The output state texts follow the same H-before-L order, eeOutStateH at 204 and eeOutStateL
    // at 236, with Z and Zap texts of 3 and 5 bytes.
    g.At(204).Terminated("Z1").Terminated("Zap2").Terminated("Z3").Terminated("Zap4");
    g.At(220).Terminated("Z5").Terminated("Zap6").Terminated("Z7").Terminated("Zap8");
    g.At(236).Terminated("Vy1").Terminated("Vypx2").Terminated("Vy3").Terminated("Vypx4");
    g.At(256).Terminated("Vy5").Terminated("Vypx6").Terminated("Vy7").Terminated("Vypx8");
    // Impulse texts, the last per-output table: 292 = 276 + 16, and the next four end at 308,
    // where eeMessInLH points.
    g.At(276).Terminated("P1").Terminated("Pul2").Terminated("P3").Terminated("Pul4");
    g.At(292).Terminated("P5").Terminated("Pul6").Terminated("P7").Terminated("Pul8");
    // L->H texts of 7 and 9 bytes take 32 bytes per four, so the second half starts at 340 and the
    // H->L table at 372.
    g.At(308).Terminated("msgLH1").Terminated("msgLHxx2").Terminated("msgLH3").Terminated("msgLHxx4");
    g.At(340).Terminated("msgLH5").Terminated("msgLHxx6").Terminated("msgLH7").Terminated("msgLHxx8");
    // H->L texts of 8 and 10 bytes take 36 per four: 372 + 36 = 408, and 408 + 36 = 444, the
    // eeInits address.
    g.At(372).Terminated("msgHL_1").Terminated("msgHL_xx2").Terminated("msgHL_3").Terminated("msgHL_xx4");
    g.At(408).Terminated("msgHL_5").Terminated("msgHL_xx6").Terminated("msgHL_7").Terminated("msgHL_xx8");
    // eeInits: station, PIN, the text no control shows, main power on and
    // off, device on and off.
    g.At(444).Terminated("Kotelna").At(452).Terminated("4321").At(457).Terminated("");
    // Each At restates where the previous text ended, e.g. "sit ok" is 6 bytes plus its 0 from 458
    // to 465; "vypnuto" ends at 477 + 8 = 485, where eeTelNumbers points.
    g.At(458).Terminated("sit ok").At(465).Terminated("vypadek").At(473).Terminated("zap").At(477).Terminated("vypnuto");
    // Worked: 0C counts the 12 digits of 420602123405, 91 is the type, then the digit pairs 42 06
    // 02 12 34 05 are written swapped as 24 60 20 21 43 50; 16 characters plus the 0 byte fill
    // 485..501.
    g.At(485).Terminated("0C91246020214350");  // T1 +420602123405
    // Nine digits give count 09, and the lone last digit 3 is padded with F and swapped to F3; 14
    // characters plus the 0 byte reach 517.
    g.At(502).Terminated("099124915021F3");    // T2 +421905123
    // T3 differs from T1 only in its eleventh digit, 0 against 2, which shows in the last pair as
    // 50 against 52.
    g.At(517).Terminated("0C91246020214352");  // T3 +420602123425
    g.At(534).Terminated("099124915023F3");    // T4 +421905323
    // The entries keep alternating 17 and 15 bytes: 517 + 17 = 534, and 534 + 15 = 549.
    g.At(549).Terminated("0C91246020214354");  // T5 +420602123445
    g.At(566).Terminated("099124915025F3");    // T6 +421905523
    g.At(581).Terminated("0C91246020214356");  // T7 +420602123465
    g.At(598).Terminated("099124915027F3");    // T8 +421905723
    // Two 0xFF bytes follow T8 at 613..614; At(615) puts the position at 615, the used length
    // stored at 30..31 as 0x02, 0x67 = 2 * 256 + 103.
    g.At(613).Bytes({0xFF, 0xFF}).At(615);
    // The checksum: 1 plus the sum of bytes 0..25, modulo 256.
    std::vector<std::uint8_t>& b = g.Image();
    // The sum starts at 1, not 0, so the stored byte is one more than the plain byte sum.
    int sum = 1;
    // Only the header 0..25 enters the sum, while byte 26 still holds its 0; with the pointer
    // words and 0x1A, 0x37 above, these bytes add to 1587.
    for (int i = 0; i <= 25; ++i) sum += b[static_cast<std::size_t>(i)];
    // Keeps the low 8 bits: (1 + 1587) & 0xFF = 1588 - 6 * 256 = 52, so byte 26 becomes 0x34.
    b[26] = static_cast<std::uint8_t>(sum & 0xFF);
    // b is a reference into g, so returning it copies the finished vector before g goes out of
    // scope.
    return b;
}

}  // namespace qv::test
