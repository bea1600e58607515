#!/usr/bin/python3
# Cross-check of the SMS codec with python3-gammu (an independent 23.040
# implementation).
#
#   sms_gammu.py decode FILE        each line of FILE a PDU in hexadecimal,
#                                   the centre field first
#   sms_gammu.py encode SEED COUNT  COUNT seeded SUBMIT and DELIVER PDUs
#
# Each PDU gives one line of tab-separated fields:
#   pdu type number coding data udh datetime validity
# data: the user data as GSM default-alphabet septets (an extension
# character as 1B and its code) for 7-bit, the octets for 8-bit, the UTF-8
# bytes for UCS2, all in hexadecimal; udh: the user-data header without its
# length octet; datetime: YYYYMMDDhhmmss or "-"; validity: minutes, or "-".
import random
import sys

import gammu

GSM = ("@£$¥èéùìòÇ\nØø\rÅåΔ_ΦΓΛΩΠΨΣΘΞ\x1bÆæßÉ !\"#¤%&'()*+,-./0123456789:;<=>?"
       "¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿abcdefghijklmnopqrstuvwxyzäöñüà")
EXT = {0x0A: "\x0c", 0x14: "^", 0x28: "{", 0x29: "}", 0x2F: "\\", 0x3C: "[", 0x3D: "~", 0x3E: "]",
       0x40: "|", 0x65: "€"}
FROM_GSM = {c: i for i, c in enumerate(GSM)}
FROM_EXT = {c: i for i, c in EXT.items()}
# The septets the codec reads back as the same septets (its table maps them
# to a Windows-1250 character that maps back), and its extension characters.
SAFE = [0x00, 0x01, 0x02, 0x05, 0x06, 0x0A, 0x0B, 0x0D, 0x11, 0x1E] + \
    [c for c in range(0x20, 0x7B) if c not in (0x24, 0x40, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F)]
SAFE_EXT = [0x14, 0x28, 0x29, 0x2F, 0x3C, 0x3D, 0x3E, 0x40]
# Windows-1250 letters for UCS2 texts.
UCS2_CHARS = "abcxyzABCXYZ019 .,!?ěščřžýáíéúůťďňĚŠČŘŽÝÁÍÉÚŮŤĎŇ@$_[]{}"


def septets(text):
    out = []
    for ch in text:
        if ch in FROM_GSM:
            out.append(FROM_GSM[ch])
        elif ch in FROM_EXT:
            out += [0x1B, FROM_EXT[ch]]
        else:
            out.append(0x3F)
    return bytes(out).hex().upper()


def text_septets(pdu):
    """The septets of a 7-bit PDU's text: its UDL less those of the header."""
    b = bytes.fromhex(pdu)
    i = b[0] + 1
    first = b[i]
    i += 1
    submit = first & 3 == 1
    if submit:
        i += 1
    i += 2 + (b[i] + 1) // 2 + 2
    if submit:
        i += {0: 0, 1: 7, 2: 1, 3: 7}[(first >> 3) & 3]
    else:
        i += 7
    udl = b[i]
    if first & 0x40:
        return udl - ((b[i + 1] + 1) * 8 + 6) // 7
    return udl


def minutes(validity):
    if validity in ("NA", "", None):
        return "-"
    if validity == "Max":
        return str(63 * 7 * 1440)
    unit = validity[-1]
    n = int(validity[:-1])
    return str(n * {"M": 1, "H": 60, "D": 1440, "W": 7 * 1440}[unit])


def line(pdu, sms):
    coding = sms["Coding"]
    text = sms["Text"]
    if coding.startswith("Default"):
        # Its decoder reads on past extension characters: the PDU tells the
        # septets that are the text.
        data = septets(text)[:2 * text_septets(pdu)]
    elif coding == "8bit":
        data = bytes(text).hex().upper()
    else:
        data = text.encode("utf-8").hex().upper()
    udh = sms["UDH"]["Text"]
    udh = udh[1:].hex().upper() if udh else "-"
    when = sms["DateTime"]
    when = when.strftime("%Y%m%d%H%M%S") if when else "-"
    validity = minutes(sms["SMSC"]["Validity"]) if sms["Type"] == "Submit" else "-"
    number = sms["Number"] or "-"
    return "\t".join([pdu, sms["Type"], number, coding, data or "-", udh, when, validity])


def decode(path):
    with open(path) as f:
        for pdu in f.read().split():
            print(line(pdu, gammu.DecodePDU(bytes.fromhex(pdu), True)))


def encode(seed, count):
    rnd = random.Random(seed)
    template = gammu.DecodePDU(bytes.fromhex("0011000491547600" "00A9" "0361F118"), True)
    for i in range(count):
        sms = dict(template)
        sms["SMSC"] = {"Location": 0, "Number": "+420603052000",
                       "Validity": rnd.choice(["5M", "1H", "12H", "1D", "3D", "4W", "Max"])}
        digits = "".join(rnd.choice("0123456789") for _ in range(rnd.randint(3, 15)))
        sms["Number"] = rnd.choice(["+", ""]) + digits
        sms["UDH"] = {"Type": "NoUDH", "Text": b"", "ID8bit": -1, "ID16bit": -1, "PartNumber": -1,
                      "AllParts": -1}
        kind = rnd.choice(["Default", "8bit", "Unicode"])
        header = rnd.random() < 0.4
        room = {"Default": 160, "8bit": 140, "Unicode": 70}[kind] - (8 if header else 0)
        if kind == "Default":
            codes = []
            while len(codes) < rnd.randint(0, room - 1):
                if rnd.random() < 0.1:
                    codes += [0x1B, rnd.choice(SAFE_EXT)]
                else:
                    codes.append(rnd.choice(SAFE))
            sms["Text"] = "".join(EXT[codes[j + 1]] if c == 0x1B else GSM[c]
                                  for j, c in enumerate(codes) if j == 0 or codes[j - 1] != 0x1B)
            sms["Coding"] = "Default_No_Compression"
        elif kind == "8bit":
            sms["Text"] = bytes(rnd.choice(SAFE) for _ in range(rnd.randint(0, room)))
            sms["Coding"] = "8bit"
            # A message class makes the coding F4-F7, the codec's 8-bit.
            sms["Class"] = 1
        else:
            sms["Text"] = "".join(rnd.choice(UCS2_CHARS) for _ in range(rnd.randint(0, room // 2 * 2 // 2)))
            sms["Coding"] = "Unicode_No_Compression"
        if header:
            ref, total = rnd.randint(0, 255), rnd.randint(2, 5)
            sms["UDH"] = {"Type": "ConcatenatedMessages", "Text": bytes([5, 0, 3, ref, total, rnd.randint(1, total)]),
                          "ID8bit": ref, "ID16bit": -1, "PartNumber": 1, "AllParts": total}
        layout = rnd.choice(["Submit", "Deliver"])
        sms["Type"] = layout
        if layout == "Deliver":
            sms["DateTime"] = __import__("datetime").datetime(rnd.randint(2000, 2030), rnd.randint(1, 12),
                                                              rnd.randint(1, 28), rnd.randint(0, 23),
                                                              rnd.randint(0, 59), rnd.randint(0, 59))
        pdu = gammu.EncodePDU(sms, layout).hex().upper()
        print(line(pdu, gammu.DecodePDU(bytes.fromhex(pdu), True)))


if __name__ == "__main__":
    if sys.argv[1] == "decode":
        decode(sys.argv[2])
    else:
        encode(int(sys.argv[2]), int(sys.argv[3]))
