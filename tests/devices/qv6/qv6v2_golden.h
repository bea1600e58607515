// The QV6 version 2 golden configuration: a file typed by hand from tables
// of values in which every text has another length than its neighbours in
// the memory and every flag, delay and number differs from the field beside
// it, with three users in both subsets and action lists of SMS and DTMF
// actions; and the bytes the device must receive for it, typed from the
// layout's field tables with their addresses. The QVA7 golden configuration
// extends the same file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/device_controller.h"
#include "devices/qv6/global_user_list.h"
#include "devices/qv6/qv6v2_module.h"
#include "tests/devices/kit/golden_image.h"
#include "tests/devices/qv6/qv6_crc.h"

namespace qv::test {

struct TGoldenInput {
    const char* Name;
    const char* StateL;
    const char* StateH;
    bool Mention, Negate;
    const char* DelayLH;
    const char* DelayHL;
    bool Remember;  // QVA7, inputs 1..9
};
// Inputs 1..8, PWR WATCH, BOX PWR, BATT. The delays are 1.0 s + 0.1 s n
// (code 160 + 16 n) and 3.0 s + 0.2 s n (code 480 + 32 n).
inline constexpr TGoldenInput kGoldenInputs[11] = {
    {"Vstup1", "la", "haa", true, false, "0:0:1.0", "0:0:3.0", false},
    {"Vstup2", "lb", "hbb", false, true, "0:0:1.1", "0:0:3.2", true},
    {"Vstup3", "lc", "hcc", true, true, "0:0:1.2", "0:0:3.4", false},
    {"Vstup4", "ld", "hdd", false, false, "0:0:1.3", "0:0:3.6", false},
    {"Vstup5", "le", "hee", true, false, "0:0:1.4", "0:0:3.8", true},
    {"Vstup6", "lf", "hff", false, true, "0:0:1.5", "0:0:4.0", false},
    {"Vstup7", "lg", "hgg", true, true, "0:0:1.6", "0:0:4.2", false},
    {"Vstup8", "lh", "hhh", false, false, "0:0:1.7", "0:0:4.4", true},
    {"PwrWch", "li", "hii", true, false, "0:0:1.8", "0:0:4.6", true},
    {"BoxPwr", "lj", "hjj", false, true, "0:0:1.9", "0:0:4.8", false},
    {"Akumul", "lk", "hkk", true, true, "0:0:2.0", "0:0:5.0", false},
};

struct TGoldenOutput {
    const char* Name;
    const char* StateL;
    const char* StateH;
    const char* Impulse;
    bool Mention, Negate;
    const char* Duration;
    int Startup;  // QVA7: 0 state L, 1 state H, 2 remember
};
// The pulse lengths are 0.5 s + 0.3 s n (code 80 + 48 n).
inline constexpr TGoldenOutput kGoldenOutputs[8] = {
    {"Rele1", "vyp1", "Z1", "pu1", false, true, "0:0:0.5", 0},
    {"Rele2", "vyp2", "Z2", "pu2", true, false, "0:0:0.8", 1},
    {"Rele3", "vyp3", "Z3", "pu3", false, false, "0:0:1.1", 2},
    {"Rele4", "vyp4", "Z4", "pu4", true, true, "0:0:1.4", 0},
    {"Rele5", "vyp5", "Z5", "pu5", false, true, "0:0:1.7", 1},
    {"Rele6", "vyp6", "Z6", "pu6", true, false, "0:0:2.0", 2},
    {"Rele7", "vyp7", "Z7", "pu7", false, false, "0:0:2.3", 0},
    {"Rele8", "vyp8", "Z8", "pu8", true, true, "0:0:2.6", 1},
};

inline const char* GoldenBool(bool b) { return b ? "True" : "False"; }

// The file of either device: "A0-D3-02" or, with `qva7`, "A2-D3-80" with
// the users' rights, the inputs' remember and the outputs' start-up
// options; `analogue` is put in as it stands.
inline std::string Qv6GoldenXml(bool qva7, const std::string& analogue = {}) {
    std::ostringstream x;
    x << R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<EEPROMmap>
  <information><EepromSize>2048</EepromSize><Device>)"
      << (qva7 ? "A2-D3-80" : "A0-D3-02") << R"(</Device><Version>2.0</Version></information>
  <configuration>
    <General>
      <PIN>2468</PIN>
      <ModemInits><cmd>AT+CSQ</cmd><cmd>ATE0</cmd></ModemInits>
      <UseStationName>False</UseStationName>
      <SMSSendAttempts>3</SMSSendAttempts>
      <DTMFCallAttempts>7</DTMFCallAttempts>
      <VDigInCfg>5</VDigInCfg>
      <StationName>Kotelna</StationName>
      <SCA>+420603052000</SCA>
    </General>
    <UserLists>
      <UsersNotify><User id="0"/><User id="2"/></UsersNotify>
      <UsersCanConfig><User id="1"/></UsersCanConfig>
    </UserLists>
    <UserList>
)";
    const std::string rights = qva7 ? R"(<rights group="0">03,01,02,03,01,02,03,01,02,03,01</rights>
        <rights group="1">02,03,01,02,03,01,02,03</rights>
        <rights group="2">01,02,03,01,02,03,01,02,03,01,02,03,01</rights>
        <rights group="4">03,02,01</rights>)"
                                    : "";
    x << R"(      <User id="0" name="Jan" phone="+420601111222" prefix="P:" code="1234">)" << rights << "</User>\n"
      << R"(      <User id="1" name="Petronela" phone="604222333" prefix="ALM" code="98765"/>)" << "\n"
      << R"(      <User id="2" name="Eva" phone="+421905333444" prefix="X" code="55">)" << rights << "</User>\n"
      << "    </UserList>\n    <DigitalInputs>\n";
    for (int n = 0; n < 11; ++n) {
        const TGoldenInput& in = kGoldenInputs[n];
        x << "      <" << (n < 8 ? "DigitalInput" : "SpecialInput") << " name=\"" << n + 1 << "\"><Name>" << in.Name
          << "</Name><StateL>" << in.StateL << "</StateL><StateH>" << in.StateH << "</StateH>";
        if (qva7 && n < 9) x << "<Remember>" << GoldenBool(in.Remember) << "</Remember>";
        x << "<InStateMessage>" << GoldenBool(in.Mention) << "</InStateMessage><Negate>" << GoldenBool(in.Negate)
          << "</Negate><TransitionTimeLH>" << in.DelayLH << "</TransitionTimeLH><TransitionTimeHL>" << in.DelayHL
          << "</TransitionTimeHL>";
        // Input 1 sends an SMS and calls on L->H; input 3's H->L list is
        // switched off.
        if (n == 0) {
            x << R"(<ActionsLH Enabled="1"><SMS><User id="2"/><User id="0"/><Text>Vrata otevrena</Text></SMS>)"
              << R"(<DTMF><User id="1"/><Tones>123#</Tones></DTMF></ActionsLH>)";
        }
        if (n == 2) x << R"(<ActionsHL Enabled="0"/>)";
        x << "</" << (n < 8 ? "DigitalInput" : "SpecialInput") << ">\n";
    }
    x << "    </DigitalInputs>\n    <DigitalOutputs>\n";
    for (int n = 0; n < 8; ++n) {
        const TGoldenOutput& out = kGoldenOutputs[n];
        x << "      <DigitalOutput name=\"" << n + 1 << "\"><Name>" << out.Name << "</Name><StateL>" << out.StateL
          << "</StateL><StateH>" << out.StateH << "</StateH><Impulse>" << out.Impulse << "</Impulse>";
        if (qva7) x << "<Startup>" << out.Startup << "</Startup>";
        x << "<InStateMessage>" << GoldenBool(out.Mention) << "</InStateMessage><Negate>" << GoldenBool(out.Negate)
          << "</Negate><ImpulseDuration>" << out.Duration << "</ImpulseDuration></DigitalOutput>\n";
    }
    x << "    </DigitalOutputs>\n" << analogue;
    x << R"(    <NumberedEvents>
      <Event id="5" Enabled="1"><SMS><User id="0"/><User id="2"/><Text>Udalost 5</Text></SMS></Event>
    </NumberedEvents>
    <SpecialEvents>
      <PowerOff Enabled="1"><DTMF><Tones>*0,9</Tones></DTMF></PowerOff>
    </SpecialEvents>
  </configuration>
</EEPROMmap>
)";
    return x.str();
}

// Loaded as the file, with the users as the device holds them: the QV6
// version 2 keeps no rights, and a read of its memory gives users without
// any, so a user that has them would make the read-back file another one.
inline void Qv6v2GoldenFill(VDeviceModule& module) {
    std::istringstream file(Qv6GoldenXml(false));
    ASSERT_TRUE(dynamic_cast<VUniModule&>(module.GetOwner()).LoadXml(file));
    for (TMostGlobalUser& user :
         dynamic_cast<VPluggedMemoryMapA0__D3__02_v2&>(module).Users()->EditUsers()) {
        for (auto& group : user.Current.Rights) group.clear();
        user.Committed.Rights = user.Current.Rights;
    }
}

// Addresses in decimal, as the pointers hold them; words low byte first;
// texts a length byte and the bytes; the clock as the machine gives it.
inline std::vector<std::uint8_t> Qv6v2GoldenImage() {
    TGoldenImage g;
    g.At(0).Word(32);  // "wholeEEP2"
    // ---- bootEEP
    g.At(2).Word(0)  // its CRC, below
        .At(4).Bytes({0x02, 0xD3, 0xA0, 0x02, 0x00, 0x00})
        .At(10).Word(14)  // "eeBootInits"
        .At(12).Word(19)  // "eeBootInits2"
        .At(14).Counted("2468")
        .At(19).Counted("AT+CSQ").At(26).Counted("ATE0").At(31).Bytes({0});
    // ---- wholeEEP2: the used length, then wholeEEP
    g.At(32).Word(750).At(34).Word(0)  // its CRC, below
        .At(36).Word(66)    // "eeStaticData"
        .At(38).Word(93)    // "dinArray"
        .At(40).Word(184)   // "doutArray"
        .At(42).Word(235)   // "ainArray"
        .At(44).Word(238)   // "evtArray"
        .At(46).Word(266)   // the user block
        .At(48).Word(351)   // "eeInits"
        .At(50).Zeros(16);
    g.At(66).Bytes({0x00, 0xFF, 3, 7})  // station name not in messages, FF, SMS and DTMF attempts
        .At(70).Word(337)                // UsersNotify: users 1 and 3
        .At(72).Word(342)                // UsersCanConfig: user 2
        .At(74).Bytes({5})               // reserved inputs
        .At(75).Zeros(16)
        .At(91).Bytes({0xFF, 0xF1});
    // dinArray: index, its texts, flags (mention 0x20, negate 0x80), L->H
    // and H->L delay.
    g.At(93).Bytes({0}).Word(393).Bytes({0x20}).Word(160).Word(480);
    g.At(101).Bytes({1}).Word(407).Bytes({0x80}).Word(176).Word(512);
    g.At(109).Bytes({2}).Word(421).Bytes({0xA0}).Word(192).Word(544);
    g.At(117).Bytes({3}).Word(435).Bytes({0x00}).Word(208).Word(576);
    g.At(125).Bytes({4}).Word(449).Bytes({0x20}).Word(224).Word(608);
    g.At(133).Bytes({5}).Word(463).Bytes({0x80}).Word(240).Word(640);
    g.At(141).Bytes({6}).Word(477).Bytes({0xA0}).Word(256).Word(672);
    g.At(149).Bytes({7}).Word(491).Bytes({0x00}).Word(272).Word(704);
    g.At(157).Bytes({8}).Word(505).Bytes({0x20}).Word(288).Word(736);
    g.At(165).Bytes({9}).Word(519).Bytes({0x80}).Word(304).Word(768);
    g.At(173).Bytes({10}).Word(533).Bytes({0xA0}).Word(320).Word(800);
    g.At(181).Zeros(3);
    // doutArray: index, its texts, flags, pulse length.
    g.At(184).Bytes({0}).Word(547).Bytes({0x80}).Word(80);
    g.At(190).Bytes({1}).Word(565).Bytes({0x20}).Word(128);
    g.At(196).Bytes({2}).Word(583).Bytes({0x00}).Word(176);
    g.At(202).Bytes({3}).Word(601).Bytes({0xA0}).Word(224);
    g.At(208).Bytes({4}).Word(619).Bytes({0x80}).Word(272);
    g.At(214).Bytes({5}).Word(637).Bytes({0x20}).Word(320);
    g.At(220).Bytes({6}).Word(655).Bytes({0x00}).Word(368);
    g.At(226).Bytes({7}).Word(673).Bytes({0xA0}).Word(416);
    g.At(232).Zeros(3);
    g.At(235).Zeros(3);  // ainArray: none on this device
    // evtArray: list id, its body, 0, 0.
    g.At(238).Word(0x0000).Word(691).Bytes({0, 0});  // input 1 L->H
    g.At(244).Word(0x0102).Word(721).Bytes({0, 0});  // input 3 H->L
    g.At(250).Word(0x1004).Word(723).Bytes({0, 0});  // numbered event 4
    g.At(256).Word(0xFF01).Word(739).Bytes({0, 0});  // power failure
    g.At(262).Zeros(4);
    // The user block: its length and the user count; each user its phone
    // (count, type, semi-octets), prefix, code and name; the reference
    // lists, each a count and user record addresses.
    g.At(266).Word(85).Word(3);
    g.At(270).Bytes({8, 0x0C, 0x91, 0x24, 0x60, 0x10, 0x11, 0x21, 0x22}).Counted("P:").Counted("1234").Counted("Jan");
    g.At(291).Bytes({7, 0x09, 0x81, 0x06, 0x24, 0x22, 0x33, 0xF3}).Counted("ALM").Counted("98765");
    g.At(309).Counted("Petronela");
    g.At(319).Bytes({8, 0x0C, 0x91, 0x24, 0x91, 0x50, 0x33, 0x43, 0x44}).Counted("X").Counted("55").Counted("Eva");
    g.At(337).Bytes({2}).Word(270).Word(319);  // users 1, 3: UsersNotify, the SMS of event 4
    g.At(342).Bytes({1}).Word(291);            // user 2: UsersCanConfig, the call of input 1
    g.At(345).Bytes({2}).Word(319).Word(270);  // users 3, 1: the SMS of input 1
    g.At(350).Bytes({0});                      // nobody: the call on power failure
    // eeInits
    g.At(351).Counted("Kotelna").At(359).Counted("+420603052000").At(373).Counted("24/03/15,13:46:00");
    g.At(391).Bytes({0xFF, 0xF2});
    // The inputs' texts: name, state L, state H.
    g.At(393).Counted("Vstup1").Counted("la").Counted("haa");
    g.At(407).Counted("Vstup2").Counted("lb").Counted("hbb");
    g.At(421).Counted("Vstup3").Counted("lc").Counted("hcc");
    g.At(435).Counted("Vstup4").Counted("ld").Counted("hdd");
    g.At(449).Counted("Vstup5").Counted("le").Counted("hee");
    g.At(463).Counted("Vstup6").Counted("lf").Counted("hff");
    g.At(477).Counted("Vstup7").Counted("lg").Counted("hgg");
    g.At(491).Counted("Vstup8").Counted("lh").Counted("hhh");
    g.At(505).Counted("PwrWch").Counted("li").Counted("hii");
    g.At(519).Counted("BoxPwr").Counted("lj").Counted("hjj");
    g.At(533).Counted("Akumul").Counted("lk").Counted("hkk");
    // The outputs' texts: name, state L, state H, pulse command.
    g.At(547).Counted("Rele1").Counted("vyp1").Counted("Z1").Counted("pu1");
    g.At(565).Counted("Rele2").Counted("vyp2").Counted("Z2").Counted("pu2");
    g.At(583).Counted("Rele3").Counted("vyp3").Counted("Z3").Counted("pu3");
    g.At(601).Counted("Rele4").Counted("vyp4").Counted("Z4").Counted("pu4");
    g.At(619).Counted("Rele5").Counted("vyp5").Counted("Z5").Counted("pu5");
    g.At(637).Counted("Rele6").Counted("vyp6").Counted("Z6").Counted("pu6");
    g.At(655).Counted("Rele7").Counted("vyp7").Counted("Z7").Counted("pu7");
    g.At(673).Counted("Rele8").Counted("vyp8").Counted("Z8").Counted("pu8");
    // The lists' bodies: action count, flags, then each action a length,
    // its kind (1 SMS, 2 DTMF), its users' list, the text's length and
    // the text.
    g.At(691).Bytes({2, 1});
    g.At(693).Bytes({18, 1}).Word(345).Counted("Vrata otevrena");
    g.At(712).Bytes({8, 2}).Word(342).Counted("123#");
    g.At(721).Bytes({0, 0});
    g.At(723).Bytes({1, 1, 13, 1}).Word(337).Counted("Udalost 5");
    g.At(739).Bytes({1, 1, 8, 2}).Word(350).Counted("*0,9");
    g.At(750);
    g.SetWord(2, Qv6Crc(g.Image(), 4, 32));
    g.SetWord(34, Qv6Crc(g.Image(), 36, 750));
    return g.Image();
}

}  // namespace qv::test
