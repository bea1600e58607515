// The QVA7 golden configuration: the QV6 version 2 golden file with the
// users' rights, the inputs' remember and the outputs' start-up options, and
// thirteen analogue inputs: three with their own levels, state names and
// linearisation (the third sharing the first one's points) and two of them
// with action lists, ten alike sharing one table of each kind; and the bytes
// the device must receive for it, typed from the layout's field tables with
// their addresses.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/devices/kit/golden_image.h"
#include "tests/devices/qv6/qv6_crc.h"
#include "tests/devices/qv6/qv6v2_golden.h"

namespace qv::test {

struct TGoldenAnalogue {
    const char* Name;
    const char* Prefix;
    const char* Postfix;
    int Decimals;
    bool SendState, SendValue, Remember;
    int Kind;
};
inline constexpr TGoldenAnalogue kGoldenAnalogues[13] = {
    {"Tlak", "P=", "bar", 2, true, false, true, 0},   {"Proud", "I", "mA", 1, false, true, false, 1},
    {"Teplota", "T:", "C", 0, true, true, true, 3},   {"An4", "d", "u4", 0, true, false, false, 0},
    {"An5", "e", "u5", 1, false, true, false, 2},     {"An6", "f", "u6", 2, true, true, false, 3},
    {"An7", "g", "u7", 3, false, false, true, 0},     {"An8", "h", "u8", 4, true, false, false, 2},
    {"An9", "i", "u9", 0, false, true, true, 3},      {"An10", "j", "u10", 1, true, true, false, 0},
    {"An11", "k", "u11", 3, true, false, true, 2},    {"An12", "l", "u12", 2, false, true, false, 3},
    {"An13", "m", "u13", 4, true, true, true, 0},
};

// The levels of the first three inputs: states, then transitions with
// level, hysteresis and the two delays; the points of the linearisation.
inline std::string Qva7GoldenAnalogueXml() {
    static const char* const kStates[3] = {
        R"(<State Name="nic"/>
          <Transition level="100" hyst="5"><DelayLH H="0" M="0" S="1.0"/><DelayHL H="0" M="0" S="2.0"/></Transition>
          <State Name="malo"/>
          <Transition level="250" hyst="7"><DelayLH H="0" M="0" S="0.5"/><DelayHL H="0" M="0" S="1.5"/></Transition>
          <State Name="stred"/>
          <Transition level="-40" hyst="3"><DelayLH H="0" M="0" S="3.0"/><DelayHL H="0" M="0" S="0.2"/></Transition>
          <State Name="plno"/>)",
        R"(<State Name="off"/>
          <Transition level="40" hyst="2"><DelayLH H="0" M="0" S="0.3"/><DelayHL H="0" M="0" S="0.7"/></Transition>
          <State Name="on"/>
          <Transition level="160" hyst="9"><DelayLH H="0" M="0" S="1.2"/><DelayHL H="0" M="0" S="0.9"/></Transition>
          <State Name="high"/>)",
        R"(<State Name="studeno"/>
          <Transition level="25" hyst="1"><DelayLH H="0" M="0" S="10.0"/><DelayHL H="0" M="0" S="20.0"/></Transition>
          <State Name="teplo"/>)",
    };
    static const char* const kPoints[3] = {
        R"(<trans orig="32768" fixed="-100"/><trans orig="4660" fixed="500"/><trans orig="32767" fixed="1000"/>)",
        R"(<trans orig="32768" fixed="0"/><trans orig="32767" fixed="200"/>)",
        R"(<trans orig="32768" fixed="-100"/><trans orig="4660" fixed="500"/><trans orig="32767" fixed="1000"/>)",
    };
    std::ostringstream x;
    x << "    <AnalogInputs>\n";
    for (int n = 0; n < 13; ++n) {
        const TGoldenAnalogue& a = kGoldenAnalogues[n];
        x << "      <AnalogInput name=\"" << n + 1 << "\"><Name>" << a.Name << "</Name><ValueFormat><Prefix>"
          << a.Prefix << "</Prefix><PointOfs>" << a.Decimals << "</PointOfs><Postfix>" << a.Postfix
          << "</Postfix></ValueFormat><SendState>" << GoldenBool(a.SendState) << "</SendState><SendValue>"
          << GoldenBool(a.SendValue) << "</SendValue><Remember>" << GoldenBool(a.Remember)
          << "</Remember>\n        <TypeAndLin><Jumpers>" << a.Kind << "</Jumpers><Transformation>"
          << (n < 3 ? kPoints[n] : R"(<trans orig="32768" fixed="32768"/><trans orig="32767" fixed="32767"/>)")
          << "</Transformation></TypeAndLin>\n        <StatesEvents>"
          << (n < 3 ? kStates[n] : R"(<State Name="ok"/>)") << "</StatesEvents>\n";
        if (n == 0) {
            x << R"(        <ActionsLH0 Enabled="1"><SMS><User id="1"/><Text>Tlak stoupa</Text></SMS></ActionsLH0>
        <ActionsHL0 Enabled="1"><DTMF><User id="0"/><Tones>9#9</Tones></DTMF></ActionsHL0>
)";
        }
        if (n == 1) x << "        <ActionsLH1 Enabled=\"0\"/>\n";
        x << "      </AnalogInput>\n";
    }
    x << "    </AnalogInputs>\n";
    return x.str();
}

inline std::string Qva7GoldenXml() { return Qv6GoldenXml(true, Qva7GoldenAnalogueXml()); }

// Addresses in decimal, as the pointers hold them; words low byte first;
// texts a length byte and the bytes; the clock as the machine gives it.
inline std::vector<std::uint8_t> Qva7GoldenImage() {
    TGoldenImage g;
    g.At(0).Word(32);  // "wholeEEP2"
    // ---- bootEEP
    g.At(2).Word(0)  // its CRC, below
        .At(4).Bytes({0x80, 0xD3, 0xA2, 0x01, 0x00, 0x00})
        .At(10).Word(14)  // "eeBootInits"
        .At(12).Word(19)  // "eeBootInits2"
        .At(14).Counted("2468")
        .At(19).Counted("AT+CSQ").At(26).Counted("ATE0").At(31).Bytes({0});
    // ---- wholeEEP2: the used length, then wholeEEP
    g.At(32).Word(1317).At(34).Word(0)  // its CRC, below
        .At(36).Word(66)    // "eeStaticData"
        .At(38).Word(93)    // "dinArray"
        .At(40).Word(184)   // "doutArray"
        .At(42).Word(235)   // "ainArray"
        .At(44).Word(394)   // "evtArray"
        .At(46).Word(440)   // the user block
        .At(48).Word(626)   // "eeInits"
        .At(50).Zeros(16);
    g.At(66).Bytes({0x00, 0xFF, 3, 7})  // station name not in messages, FF, SMS and DTMF attempts
        .At(70).Word(609)                // UsersNotify: users 1 and 3
        .At(72).Word(614)                // UsersCanConfig: user 2
        .At(74).Bytes({5})               // reserved inputs
        .At(75).Zeros(16)
        .At(91).Bytes({0xFF, 0xF1});
    // dinArray: index, its texts, flags (remember 0x08, mention 0x20,
    // negate 0x80), L->H and H->L delay.
    g.At(93).Bytes({0}).Word(668).Bytes({0x20}).Word(160).Word(480);
    g.At(101).Bytes({1}).Word(682).Bytes({0x88}).Word(176).Word(512);
    g.At(109).Bytes({2}).Word(696).Bytes({0xA0}).Word(192).Word(544);
    g.At(117).Bytes({3}).Word(710).Bytes({0x00}).Word(208).Word(576);
    g.At(125).Bytes({4}).Word(724).Bytes({0x28}).Word(224).Word(608);
    g.At(133).Bytes({5}).Word(738).Bytes({0x80}).Word(240).Word(640);
    g.At(141).Bytes({6}).Word(752).Bytes({0xA0}).Word(256).Word(672);
    g.At(149).Bytes({7}).Word(766).Bytes({0x08}).Word(272).Word(704);
    g.At(157).Bytes({8}).Word(780).Bytes({0x28}).Word(288).Word(736);
    g.At(165).Bytes({9}).Word(794).Bytes({0x80}).Word(304).Word(768);
    g.At(173).Bytes({10}).Word(808).Bytes({0xA0}).Word(320).Word(800);
    g.At(181).Zeros(3);
    // doutArray: index, its texts, flags (start-up state in bits 0-1,
    // mention 0x20, negate 0x80), pulse length.
    g.At(184).Bytes({0}).Word(822).Bytes({0x80}).Word(80);
    g.At(190).Bytes({1}).Word(840).Bytes({0x21}).Word(128);
    g.At(196).Bytes({2}).Word(858).Bytes({0x02}).Word(176);
    g.At(202).Bytes({3}).Word(876).Bytes({0xA0}).Word(224);
    g.At(208).Bytes({4}).Word(894).Bytes({0x81}).Word(272);
    g.At(214).Bytes({5}).Word(912).Bytes({0x22}).Word(320);
    g.At(220).Bytes({6}).Word(930).Bytes({0x00}).Word(368);
    g.At(226).Bytes({7}).Word(948).Bytes({0xA1}).Word(416);
    g.At(232).Zeros(3);
    // ainArray: index, its texts, its transition, state and linearisation
    // tables, state count, kind, format (decimals in bits 0-2, remember
    // 0x08, state 0x20, value 0x40).
    g.At(235).Bytes({0}).Word(1094).Word(966).Word(1014).Word(1063).Bytes({4, 0, 0x2A});
    g.At(247).Bytes({1}).Word(1106).Word(990).Word(1034).Word(1076).Bytes({3, 1, 0x41});
    g.At(259).Bytes({2}).Word(1117).Word(1006).Word(1046).Word(1063).Bytes({2, 3, 0x68});
    g.At(271).Bytes({3}).Word(1130).Word(1014).Word(1060).Word(1085).Bytes({1, 0, 0x20});
    g.At(283).Bytes({4}).Word(1139).Word(1014).Word(1060).Word(1085).Bytes({1, 2, 0x41});
    g.At(295).Bytes({5}).Word(1148).Word(1014).Word(1060).Word(1085).Bytes({1, 3, 0x62});
    g.At(307).Bytes({6}).Word(1157).Word(1014).Word(1060).Word(1085).Bytes({1, 0, 0x0B});
    g.At(319).Bytes({7}).Word(1166).Word(1014).Word(1060).Word(1085).Bytes({1, 2, 0x24});
    g.At(331).Bytes({8}).Word(1175).Word(1014).Word(1060).Word(1085).Bytes({1, 3, 0x48});
    g.At(343).Bytes({9}).Word(1184).Word(1014).Word(1060).Word(1085).Bytes({1, 0, 0x61});
    g.At(355).Bytes({10}).Word(1195).Word(1014).Word(1060).Word(1085).Bytes({1, 2, 0x2B});
    g.At(367).Bytes({11}).Word(1206).Word(1014).Word(1060).Word(1085).Bytes({1, 3, 0x42});
    g.At(379).Bytes({12}).Word(1217).Word(1014).Word(1060).Word(1085).Bytes({1, 0, 0x6C});
    g.At(391).Zeros(3);
    // evtArray: list id, its body, 0, 0.
    g.At(394).Word(0x0000).Word(1228).Bytes({0, 0});  // input 1 L->H
    g.At(400).Word(0x0102).Word(1258).Bytes({0, 0});  // input 3 H->L
    g.At(406).Word(0x1004).Word(1260).Bytes({0, 0});  // numbered event 4
    g.At(412).Word(0x8000).Word(1276).Bytes({0, 0});  // analogue input 1 L0->L1
    g.At(418).Word(0x8100).Word(1294).Bytes({0, 0});  // analogue input 1 L1->L0
    g.At(424).Word(0x8201).Word(1304).Bytes({0, 0});  // analogue input 2 L1->L2
    g.At(430).Word(0xFF01).Word(1306).Bytes({0, 0});  // power failure
    g.At(436).Zeros(4);
    // The user block: its length and the user count; each user its code,
    // rights record, phone (count, type, semi-octets), prefix and name; the
    // distinct rights records; the reference lists, each a count and user
    // record addresses.
    g.At(440).Word(186).Word(3);
    g.At(444).Counted("1234").Word(517).Bytes({8, 0x0C, 0x91, 0x24, 0x60, 0x10, 0x11, 0x21, 0x22});
    g.At(460).Counted("P:").Counted("Jan");
    g.At(467).Counted("98765").Word(563).Bytes({7, 0x09, 0x81, 0x06, 0x24, 0x22, 0x33, 0xF3});
    g.At(483).Counted("ALM").Counted("Petronela");
    g.At(497).Counted("55").Word(517).Bytes({8, 0x0C, 0x91, 0x24, 0x91, 0x50, 0x33, 0x43, 0x44});
    g.At(511).Counted("X").Counted("Eva");
    // Users 1 and 3: each group g, its item count and items; FF.
    g.At(517).Bytes({0, 11, 0x03, 0x01, 0x02, 0x03, 0x01, 0x02, 0x03, 0x01, 0x02, 0x03, 0x01});
    g.At(530).Bytes({1, 8, 0x02, 0x03, 0x01, 0x02, 0x03, 0x01, 0x02, 0x03});
    g.At(540).Bytes({2, 13, 0x01, 0x02, 0x03, 0x01, 0x02, 0x03, 0x01, 0x02, 0x03, 0x01, 0x02, 0x03, 0x01});
    g.At(555).Bytes({3, 0, 4, 3, 0x03, 0x02, 0x01, 0xFF});
    // User 2: every right.
    g.At(563).Bytes({0, 11}).Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    g.At(576).Bytes({1, 8}).Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    g.At(586).Bytes({2, 13}).Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    g.At(601).Bytes({3, 0, 4, 3, 0xFF, 0xFF, 0xFF, 0xFF});
    g.At(609).Bytes({2}).Word(444).Word(497);  // users 1, 3: UsersNotify, the SMS of event 4
    g.At(614).Bytes({1}).Word(467);            // user 2: UsersCanConfig, the call of input 1, the SMS of analogue input 1
    g.At(617).Bytes({2}).Word(497).Word(444);  // users 3, 1: the SMS of input 1
    g.At(622).Bytes({1}).Word(444);            // user 1: the call of analogue input 1
    g.At(625).Bytes({0});                      // nobody: the call on power failure
    // eeInits
    g.At(626).Counted("Kotelna").At(634).Counted("+420603052000").At(648).Counted("24/03/15,13:46:00");
    g.At(666).Bytes({0xFF, 0xF2});
    // The inputs' texts: name, state L, state H.
    g.At(668).Counted("Vstup1").Counted("la").Counted("haa");
    g.At(682).Counted("Vstup2").Counted("lb").Counted("hbb");
    g.At(696).Counted("Vstup3").Counted("lc").Counted("hcc");
    g.At(710).Counted("Vstup4").Counted("ld").Counted("hdd");
    g.At(724).Counted("Vstup5").Counted("le").Counted("hee");
    g.At(738).Counted("Vstup6").Counted("lf").Counted("hff");
    g.At(752).Counted("Vstup7").Counted("lg").Counted("hgg");
    g.At(766).Counted("Vstup8").Counted("lh").Counted("hhh");
    g.At(780).Counted("PwrWch").Counted("li").Counted("hii");
    g.At(794).Counted("BoxPwr").Counted("lj").Counted("hjj");
    g.At(808).Counted("Akumul").Counted("lk").Counted("hkk");
    // The outputs' texts: name, state L, state H, pulse command.
    g.At(822).Counted("Rele1").Counted("vyp1").Counted("Z1").Counted("pu1");
    g.At(840).Counted("Rele2").Counted("vyp2").Counted("Z2").Counted("pu2");
    g.At(858).Counted("Rele3").Counted("vyp3").Counted("Z3").Counted("pu3");
    g.At(876).Counted("Rele4").Counted("vyp4").Counted("Z4").Counted("pu4");
    g.At(894).Counted("Rele5").Counted("vyp5").Counted("Z5").Counted("pu5");
    g.At(912).Counted("Rele6").Counted("vyp6").Counted("Z6").Counted("pu6");
    g.At(930).Counted("Rele7").Counted("vyp7").Counted("Z7").Counted("pu7");
    g.At(948).Counted("Rele8").Counted("vyp8").Counted("Z8").Counted("pu8");
    // The shared analogue tables. Transitions: level, hysteresis, upward
    // and downward delay; inputs 4..13 have none (their table stands at
    // 1014 and takes no byte).
    g.At(966).Word(100).Word(5).Word(160).Word(320).Word(250).Word(7).Word(80).Word(240);
    g.At(982).Word(0xFFD8).Word(3).Word(480).Word(32);  // level -40
    g.At(990).Word(40).Word(2).Word(48).Word(112).Word(160).Word(9).Word(192).Word(144);
    g.At(1006).Word(25).Word(1).Word(1600).Word(3200);
    // State names; inputs 4..13 share "ok".
    g.At(1014).Counted("nic").Counted("malo").Counted("stred").Counted("plno");
    g.At(1034).Counted("off").Counted("on").Counted("high");
    g.At(1046).Counted("studeno").Counted("teplo");
    g.At(1060).Counted("ok");
    // Linearisations: the point count, then raw and user value a point;
    // input 3 shares input 1's, inputs 4..13 the one from end to end.
    g.At(1063).Bytes({3}).Word(0x8000).Word(0xFF9C).Word(0x1234).Word(500).Word(0x7FFF).Word(1000);
    g.At(1076).Bytes({2}).Word(0x8000).Word(0).Word(0x7FFF).Word(200);
    g.At(1085).Bytes({2}).Word(0x8000).Word(0x8000).Word(0x7FFF).Word(0x7FFF);
    // The analogue inputs' texts: name, prefix, postfix.
    g.At(1094).Counted("Tlak").Counted("P=").Counted("bar");
    g.At(1106).Counted("Proud").Counted("I").Counted("mA");
    g.At(1117).Counted("Teplota").Counted("T:").Counted("C");
    g.At(1130).Counted("An4").Counted("d").Counted("u4");
    g.At(1139).Counted("An5").Counted("e").Counted("u5");
    g.At(1148).Counted("An6").Counted("f").Counted("u6");
    g.At(1157).Counted("An7").Counted("g").Counted("u7");
    g.At(1166).Counted("An8").Counted("h").Counted("u8");
    g.At(1175).Counted("An9").Counted("i").Counted("u9");
    g.At(1184).Counted("An10").Counted("j").Counted("u10");
    g.At(1195).Counted("An11").Counted("k").Counted("u11");
    g.At(1206).Counted("An12").Counted("l").Counted("u12");
    g.At(1217).Counted("An13").Counted("m").Counted("u13");
    // The lists' bodies: action count, flags, then each action a length,
    // its kind (1 SMS, 2 DTMF), its users' list, the text's length and
    // the text.
    g.At(1228).Bytes({2, 1});
    g.At(1230).Bytes({18, 1}).Word(617).Counted("Vrata otevrena");
    g.At(1249).Bytes({8, 2}).Word(614).Counted("123#");
    g.At(1258).Bytes({0, 0});
    g.At(1260).Bytes({1, 1, 13, 1}).Word(609).Counted("Udalost 5");
    g.At(1276).Bytes({1, 1, 15, 1}).Word(614).Counted("Tlak stoupa");
    g.At(1294).Bytes({1, 1, 7, 2}).Word(622).Counted("9#9");
    g.At(1304).Bytes({0, 0});
    g.At(1306).Bytes({1, 1, 8, 2}).Word(625).Counted("*0,9");
    g.At(1317);
    g.SetWord(2, Qv6Crc(g.Image(), 4, 32));
    g.SetWord(34, Qv6Crc(g.Image(), 36, 1317));
    return g.Image();
}

}  // namespace qv::test
