#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from the fixtures of the tests.

Each seed is a small input that the unit and end-to-end tests use (the
configuration files, flow files, BOMB.LST sections, addresses, names and
headers of their tables), in the input form of its target. Run it from any
directory; it rewrites tests/fuzz/corpus/<target>/seed-*.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CR_LF = b"\r\n"


def crlf(*lines):
    return b"".join(l + CR_LF for l in lines)


CONFIG = [
    crlf(b"PRIMARY_ZONE 2", b"ADDRESS 280/1", b"NETMAIL C:\\NETMAIL", b"OUTBOUND C:\\OUT"),
    crlf(b"% comment", b"   NETMAIL   c:\\fd\\mail   old", b"Sysop john  q.  public",
         b"DBRIDGE", b"PRIMARY_ZONE 258", b"ADDRESS 1:234/56"),
    crlf(b"NETMAIL\tC:\\X", b"NETMAIL ", b"", b"    ", b"primary_zone abc",
         b"OUTBOUND " + b"X" * 60),
    b"PRIMARY_ZONE 1\nADDRESS 1234/567\nNETMAIL C:\\M\n",
    b"SYSOP " + b"a" * 300 + b"\r\nADDRESS $FFFF/-1\r\x1aNETMAIL C:\\Y\r\n",
]

FLOW = [
    crlf(b"#C:\\OUT\\00680038.SU0"),
    crlf(b"^C:\\FILES\\A.ZIP", b"C:\\FILES\\B.ZIP", b"^#C:\\X", b"#^C:\\Y", b"##C:\\Z"),
    b"\r\n",
    b"C:\\A\nC:\\B\n  C:\\WITH BLANKS  \r\nC:\\LAST",
    b"C:\\LAST\x1a",
    b"#" + b"L" * 300 + b"\r\n" + b"\x1aC:\\AFTER\r\n",
    b"",
    b"-/srv/fido/out/0118f005.pkt\n@C:\\B.ZIP\n~C:\\SENT.ZIP\n!comment\n-#X\n@@Y\n",
]

BOMB = [
    crlf(b"; regional hubs", b"BOMB_TAG HUBS", b"1:234/56 Joe Smith CRASH", b"1:234/57",
         b"2:500/1 Ann Bell", b"BOMB_TAG OTHERS", b"1:100/1 HOLD"),
    crlf(b"BOMB_TAG", b"   ", b"  ; word", b"1:234", b"1:0/5", b"1:234/56 hold",
         b"1:234/56 Crash Test Dummy", b"1:234/58 IMMEDIATE", b"  bomb_tag   hubs  "),
    crlf(b"BOMB_TAG\tX", b"$1:$EA/38 Name  Normal", b"300:234/56", b"56/1:234"),
]

ADDRESSES = [b"1:234/56", b"234/56", b":234/56", b"0:234/56", b"256:234/56", b"300:234/56",
             b"1:234", b"234", b"1:/56", b"56/1:234", b"1:234/", b"1:234/abc",
             b"1:234/56.7", b"1:-234/56", b"1:65537/56", b"00680038", b"0068003a",
             b"FFFFFFFF", b"8000000F", b"  42", b"42 ", b"+7", b"-$10", b"$1f", b"0x1F",
             b"32768", b"2147483647", b"2147483648", b"\t5", b""]

TEXTS = [b"JOHN SMITH", b"  o'brien  anne-marie 3com corp  ", b"abc", b"", b"7", b"a b c",
         b"\x80\xff high bytes", b"x" * 255]

WILDCARDS = [(b"*.?LO", b"00680038.CLO"), (b"*.SU?", b"X.SU"), (b"*", b"NOEXT"),
             (b"*.MSG", b"12.msg"), (b"????????.???", b"ABCDEFGH.IJK"), (b"A*B.C", b"AXX.C"),
             (b"*.*", b"LONGNAME.TOOLONG"), (b"12.MSG", b"12.MSG")]

PATHS = [b"C:\\MAIL", b"..\\OUT\\00680038.CLO", b"\\", b"C:\\..\\..\\readme.txt",
         b"D:00680038.clo", b"C:\\MAIL\\\\SUB", b"C:/link/sub/", b"C:\\OUT\\*.?LO",
         b"E:\\X", b"CON", b"C:\\MAIL\\NUL", b"C:\\LOOP\\X", b".", b"C:\\" + b"A\\" * 50]


def header(subject, dest_net, dest_node, attribute):
    h = bytearray(190)
    h[0:7] = b"ARCmail"
    h[36:41] = b"SysOp"
    h[72:72 + len(subject)] = subject
    h[144:163] = b"05 Mar 91  14:07:09"
    struct.pack_into("<hhHhh", h, 166, dest_node, 1, 0, 280, dest_net)
    struct.pack_into("<H", h, 186, attribute)
    return bytes(h)


HEADERS = [header(b"C:\\OUT\\00680038.SU0", 104, 56, 0x0593) + b"\x01FLAGS TFS",
           header(b"Just POLLing around!", 234, 56, 0x0581),
           header(b"C:\\OUT\\00680038.MO1", -1, -1, 0x0599) + b"C:\\" + b"S" * 80,
           bytes(range(190))]


def write(target, seeds):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    for name in os.listdir(d):
        if name.startswith("seed-"):
            os.remove(os.path.join(d, name))
    for i, s in enumerate(seeds):
        with open(os.path.join(d, "seed-%02d" % i), "wb") as f:
            f.write(s)


def main():
    write("config_line", CONFIG)
    write("flow_line", FLOW)
    write("bomb_list", [b"\x02" + b for b in BOMB] + [b"\x00" + BOMB[0]])
    # The first byte is the chunk size of the reader (0: the whole buffer).
    write("text_file", [bytes([k]) + s for k, s in
                        zip([0, 1, 2, 3, 5, 7, 13, 64], CONFIG + FLOW + BOMB)])
    write("numbers", [b"\x02" + a for a in ADDRESSES] + [b"\x00234/56"])
    write("text_utils", [bytes([n, c, m]) + t for (n, c, m), t in
                         zip([(2, ord("0"), ord("L")), (0, 32, ord("b")), (255, 32, ord("R")),
                              (5, ord("x"), ord("l")), (2, ord("0"), ord("X")),
                              (3, 32, ord("B")), (1, 0x80, ord("r")), (255, ord("x"), ord("B"))],
                             TEXTS)])
    write("wildcard", [p + b"\x00" + n for p, n in WILDCARDS])
    write("dos_path", [bytes([i]) + p for i, p in enumerate(PATHS)])
    write("msg_header", HEADERS)


if __name__ == "__main__":
    main()
