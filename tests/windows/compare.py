#!/usr/bin/env python3
"""Compares what the Linux and the Windows module produced.

  compare.py wav A.wav B.wav [--tolerance T] [--max-difference-db D]
                                                 same format, samples within T,
                                                 the RMS difference at least -D dB
                                                 below the signal's RMS (D alone:
                                                 no sample bound), 
                                                 finite and not silent
  compare.py state A.state B.state [--other-instance]
                                                 the same plug-in state, numbers
                                                 within a relative 1e-6; with
                                                 --other-instance the states of two
                                                 instances, each with a random seed
                                                 of its own
  compare.py show-state FILE                    prints the plug-in's own state
  compare.py damage STATE KIND OUT              writes the plug-in's own block from
                                                 STATE with a damaged framework tail
                                                 (KIND: huge, whole or tree) to OUT,
                                                 for cdhost --component-state
  compare.py with-component-text IN TEXT OUT    writes OUT: the state IN with the
                                                 plug-in's own XML replaced by TEXT
                                                 (for states a host may hand back)

A state file is what the test host saves: JUCE's binary XML holding the VST3
component and controller states in JUCE's base64 form. The component state is
the plug-in's own data (binary XML when it is XML) followed by the framework's
private trailer. Only the standard library is used.
"""
import math
import struct
import sys
import xml.etree.ElementTree as ET

XML_MAGIC = 0x21324356  # "VC2!" as a little-endian int
JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


class Mismatch(Exception):
    pass


# ---------------------------------------------------------------------------
# WAV files (PCM or IEEE float, as JUCE's writer makes them)

def read_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 12 or data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise Mismatch(f"{path}: not a RIFF/WAVE file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body, 0)
            if fmt[0] == 0xFFFE and len(body) >= 26:  # WAVE_FORMAT_EXTENSIBLE: sub-format's first word
                fmt = (struct.unpack_from("<H", body, 24)[0],) + fmt[1:]
        elif tag == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise Mismatch(f"{path}: no fmt or data chunk")
    code, channels, rate, _, _, bits = fmt
    if code == 3 and bits == 32:
        values = struct.unpack(f"<{len(samples) // 4}f", samples[:len(samples) // 4 * 4])
    elif code == 1 and bits == 16:
        values = [v / 32768.0 for v in struct.unpack(f"<{len(samples) // 2}h", samples[:len(samples) // 2 * 2])]
    elif code == 1 and bits == 24:
        values = [int.from_bytes(samples[i:i + 3], "little", signed=True) / 8388608.0
                  for i in range(0, len(samples) - 2, 3)]
    else:
        raise Mismatch(f"{path}: unsupported WAV format {code}/{bits} bits")
    return channels, rate, values


def compare_wav(a, b, tolerance, max_difference_db=None):
    ca, ra, va = read_wav(a)
    cb, rb, vb = read_wav(b)
    if (ca, ra, len(va)) != (cb, rb, len(vb)):
        raise Mismatch(f"formats differ: {ca} ch {ra} Hz {len(va)} values vs {cb} ch {rb} Hz {len(vb)} values")
    worst, at = 0.0, 0
    for i, (x, y) in enumerate(zip(va, vb)):
        if not (math.isfinite(x) and math.isfinite(y)):
            raise Mismatch(f"non-finite sample at frame {i // ca}, channel {i % ca}")
        d = abs(x - y)
        if d > worst:
            worst, at = d, i
    peak = max((abs(x) for x in va), default=0.0)
    signal = math.sqrt(sum(x * x for x in va) / max(len(va), 1))
    error = math.sqrt(sum((x - y) ** 2 for x, y in zip(va, vb)) / max(len(va), 1))
    level = 20.0 * math.log10(error / signal) if error > 0.0 and signal > 0.0 else -math.inf
    print(f"frames {len(va) // ca}, channels {ca}, peak {peak:.6f}, largest difference {worst:.3g}"
          f" at frame {at // ca} channel {at % ca}, RMS difference {level:.1f} dB relative to the signal")
    if peak < 1e-4:
        raise Mismatch("the output is silent: the comparison would prove nothing")
    if max_difference_db is not None:
        if level > max_difference_db:
            raise Mismatch(f"difference at {level:.1f} dB of the signal exceeds {max_difference_db:g} dB")
    if tolerance is not None and worst > tolerance:
        raise Mismatch(f"largest difference {worst:.3g} exceeds {tolerance:g}")


# ---------------------------------------------------------------------------
# Plug-in states

def from_binary_xml(blob, what):
    if len(blob) < 9 or struct.unpack_from("<I", blob, 0)[0] != XML_MAGIC:
        return None, blob
    length = struct.unpack_from("<I", blob, 4)[0]
    text = blob[8:8 + length]
    try:
        return ET.fromstring(text.decode("utf-8")), blob[8 + length + 1:]
    except (ET.ParseError, UnicodeDecodeError) as e:
        raise Mismatch(f"{what}: unreadable XML ({e})")


def from_juce_base64(text):
    size_text, _, chars = text.strip().partition(".")
    size = int(size_text)
    value = 0
    for i, c in enumerate(chars):
        value |= JUCE_BASE64.index(c) << (6 * i)
    return (value & ((1 << (8 * size)) - 1)).to_bytes(size, "little")


def to_juce_base64(blob):
    value = int.from_bytes(blob, "little")
    chars = "".join(JUCE_BASE64[(value >> (6 * i)) & 63] for i in range((len(blob) * 8 + 5) // 6))
    return f"{len(blob)}.{chars}"


def to_binary_xml(text):
    return struct.pack("<II", XML_MAGIC, len(text)) + text + b"\0"


def with_component_text(path, text, out):
    with open(path, "rb") as f:
        host, _ = from_binary_xml(f.read(), path)
    component = host.find("IComponent") if host is not None else None
    if component is None:
        raise Mismatch(f"{path}: no component state")
    _, trailer = from_binary_xml(from_juce_base64(component.text or "0."), path)
    component.text = to_juce_base64(to_binary_xml(text.encode("utf-8")) + trailer)
    with open(out, "wb") as f:
        f.write(to_binary_xml(ET.tostring(host, encoding="utf-8", xml_declaration=False)))


def read_state(path):
    """Returns {part name: (xml element or None, remaining bytes)}."""
    with open(path, "rb") as f:
        host, rest = from_binary_xml(f.read(), path)
    if host is None or host.tag != "VST3PluginState":
        raise Mismatch(f"{path}: not a state saved by the test host")
    parts = {}
    for child in host:
        blob = from_juce_base64(child.text or "0.")
        parts[child.tag] = from_binary_xml(blob, f"{path} {child.tag}")
    return parts


def same_value(a, b):
    if a == b:
        return True
    try:
        x, y = float(a), float(b)
    except ValueError:
        return False
    return math.isclose(x, y, rel_tol=1e-6, abs_tol=1e-9)


# Every instance picks the seed of its random modulation once, so two instances
# made apart differ there and nowhere else.
INSTANCE_ATTRIBUTES = {"RandomSeed"}


def compare_xml(a, b, where, ignored=frozenset()):
    if a.tag != b.tag:
        raise Mismatch(f"{where}: element <{a.tag}> vs <{b.tag}>")
    here = f"{where}/{a.tag}" + (f"[{a.get('id')}]" if a.get("id") else "")
    if set(a.attrib) != set(b.attrib):
        raise Mismatch(f"{here}: attributes {sorted(a.attrib)} vs {sorted(b.attrib)}")
    for key in a.attrib:
        if key in ignored:
            continue
        if not same_value(a.attrib[key], b.attrib[key]):
            raise Mismatch(f"{here}: {key}=\"{a.attrib[key]}\" vs \"{b.attrib[key]}\"")
    if (a.text or "").strip() != (b.text or "").strip():
        raise Mismatch(f"{here}: text differs")
    if len(a) != len(b):
        raise Mismatch(f"{here}: {len(a)} children vs {len(b)}")
    for x, y in zip(a, b):
        compare_xml(x, y, here)


def compare_state(a, b, other_instance=False):
    pa, pb = read_state(a), read_state(b)
    if sorted(pa) != sorted(pb):
        raise Mismatch(f"state parts {sorted(pa)} vs {sorted(pb)}")
    for name in sorted(pa):
        (xa, ra), (xb, rb) = pa[name], pb[name]
        if (xa is None) != (xb is None):
            raise Mismatch(f"{name}: XML in one state only")
        if xa is not None:
            # Only the root holds the instance's own values.
            compare_xml(xa, xb, name, INSTANCE_ATTRIBUTES if other_instance else frozenset())
        if ra != rb:
            raise Mismatch(f"{name}: the bytes after the XML differ ({len(ra)} vs {len(rb)} bytes)")
    print(f"states match ({', '.join(sorted(pa))})")


def show_state(path):
    for name, (xml, rest) in sorted(read_state(path).items()):
        print(f"{name}: {len(rest)} trailing bytes")
        if xml is not None:
            print(ET.tostring(xml, encoding="unicode"))


PRIVATE_TAIL_ID = b"JUCEPrivateData"


def damaged_component_state(path, kind):
    """The component's own XML block followed by a framework tail that lies."""
    with open(path, "rb") as f:
        host, _ = from_binary_xml(f.read(), path)
    if host is None or host.find("IComponent") is None:
        raise Mismatch(f"{path}: not a state saved by the test host")
    blob = from_juce_base64(host.find("IComponent").text or "0.")
    if len(blob) < 9 or struct.unpack_from("<I", blob, 0)[0] != XML_MAGIC:
        raise Mismatch(f"{path}: the component state is not a binary XML block")
    own = blob[:9 + struct.unpack_from("<I", blob, 4)[0]]
    if kind == "huge":
        return own + struct.pack("<Q", (1 << 40) + 4096) + PRIVATE_TAIL_ID
    if kind == "whole":
        return own + struct.pack("<Q", len(own) + 8 + len(PRIVATE_TAIL_ID)) + PRIVATE_TAIL_ID
    if kind == "tree":
        # Type "Bypass", no properties, 0x7fffffff children: 13 bytes.
        tree = b"Bypass\0" + b"\0" + b"\x04\xff\xff\xff\x7f"
        return own + struct.pack("<Q", 0) + tree + struct.pack("<Q", len(tree)) + PRIVATE_TAIL_ID
    raise ValueError(f"unknown kind of damage '{kind}'")


def main(argv):
    try:
        if len(argv) >= 3 and argv[0] == "wav":
            tolerance = (float(argv[argv.index("--tolerance") + 1]) if "--tolerance" in argv
                         else None if "--max-difference-db" in argv else 1e-5)
            level = float(argv[argv.index("--max-difference-db") + 1]) if "--max-difference-db" in argv else None
            compare_wav(argv[1], argv[2], tolerance, level)
        elif len(argv) in (3, 4) and argv[0] == "state" and argv[3:] in ([], ["--other-instance"]):
            compare_state(argv[1], argv[2], other_instance=len(argv) == 4)
        elif len(argv) == 2 and argv[0] == "show-state":
            show_state(argv[1])
        elif len(argv) == 4 and argv[0] == "damage":
            with open(argv[3], "wb") as f:
                f.write(damaged_component_state(argv[1], argv[2]))
        elif len(argv) == 4 and argv[0] == "with-component-text":
            with_component_text(argv[1], argv[2], argv[3])
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except (Mismatch, OSError, ValueError) as e:
        print(f"mismatch: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
