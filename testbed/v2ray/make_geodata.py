#!/usr/bin/python3
"""Writes small geoip.dat and geosite.dat for the tunnel program, holding the
entries that the smart mode's routing rules name (geoip:private, geoip:cn,
geosite:cn, geosite:category-ads-all). The files are protobuf messages,
encoded here by hand:

  GeoIPList   { repeated GeoIP entry = 1; }
  GeoIP       { string country_code = 1; repeated CIDR cidr = 2; }
  CIDR        { bytes ip = 1; uint32 prefix = 2; }
  GeoSiteList { repeated GeoSite entry = 1; }
  GeoSite     { string country_code = 1; repeated Domain domain = 2; }
  Domain      { Type type = 1; string value = 2; }   Type: Plain 0, Regex 1, Domain 2, Full 3

Usage: make_geodata.py <output folder>
"""
import ipaddress
import os
import sys

DOMAIN_SUFFIX = 2
FULL = 3

GEOIP = {
    "PRIVATE": ["10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16", "127.0.0.0/8",
                "169.254.0.0/16", "100.64.0.0/10", "fc00::/7", "fe80::/10", "::1/128"],
    "CN": ["1.0.1.0/24", "36.96.0.0/11", "240e::/18"],
}
GEOSITE = {
    "CN": [(DOMAIN_SUFFIX, "cn"), (DOMAIN_SUFFIX, "cn-site.example")],
    "CATEGORY-ADS-ALL": [(DOMAIN_SUFFIX, "ads.example"), (FULL, "tracker.example.org")],
}


def varint(n):
    out = bytearray()
    while True:
        b = n & 0x7F
        n >>= 7
        if n:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)


def field_bytes(number, payload):
    return varint(number << 3 | 2) + varint(len(payload)) + payload


def field_varint(number, value):
    return varint(number << 3 | 0) + varint(value)


def geoip_list():
    entries = b""
    for code, nets in GEOIP.items():
        body = field_bytes(1, code.encode())
        for net in nets:
            n = ipaddress.ip_network(net)
            cidr = field_bytes(1, n.network_address.packed) + field_varint(2, n.prefixlen)
            body += field_bytes(2, cidr)
        entries += field_bytes(1, body)
    return entries


def geosite_list():
    entries = b""
    for code, domains in GEOSITE.items():
        body = field_bytes(1, code.encode())
        for kind, value in domains:
            domain = field_varint(1, kind) + field_bytes(2, value.encode())
            body += field_bytes(2, domain)
        entries += field_bytes(1, body)
    return entries


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "geoip.dat"), "wb") as f:
        f.write(geoip_list())
    with open(os.path.join(out, "geosite.dat"), "wb") as f:
        f.write(geosite_list())


if __name__ == "__main__":
    main()
