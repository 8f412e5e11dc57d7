"""Checks the skin test archive and writes the passwords the tests use.

Usage: skin_test_passwords.py ARCHIVE PASSWORD HEADER

Traditional ZIP encryption checks a password against one byte of the
decrypted header, so about one wrong password in 256 passes that check. This
finds, with Python's own zipfile, a wrong password that passes it for the
stored entry and one for the deflated entry, and one that fails it for both,
and writes them into HEADER as C string macros.
"""
import sys
import zipfile


def check_byte_passes(archive, name, password):
    try:
        with archive.open(name, pwd=password):
            return True
    except RuntimeError:  # "Bad password for file"
        return False


def reads_back(archive, name, password):
    try:
        with archive.open(name, pwd=password) as entry:
            entry.read()
        return True
    except Exception:  # bad CRC, or the inflater rejects the bytes
        return False


def main():
    path, password, header = sys.argv[1], sys.argv[2].encode(), sys.argv[3]
    with zipfile.ZipFile(path) as archive:
        for name in ("main.xml", "stored.xml", "dialogs/about.xml"):
            info = archive.getinfo(name)
            if not info.flag_bits & 1:
                sys.exit(f"{name} is not encrypted")
            if not reads_back(archive, name, password):
                sys.exit(f"{name} does not read back with the password")
        if archive.getinfo("stored.xml").compress_type != zipfile.ZIP_STORED:
            sys.exit("stored.xml is compressed")
        found = {}
        for i in range(200000):
            candidate = f"wrong-{i}".encode()
            passes = {n: check_byte_passes(archive, n, candidate) for n in ("stored.xml", "main.xml")}
            for name, ok in passes.items():
                if ok and name not in found and not reads_back(archive, name, candidate):
                    found[name] = candidate
            if not any(passes.values()) and "none" not in found:
                found["none"] = candidate
            if len(found) == 3:
                break
        else:
            sys.exit("no passwords found")
    with open(header, "w", encoding="ascii") as out:
        out.write("// Written by skin_test_passwords.py for the archive the build made.\n")
        out.write("#pragma once\n")
        out.write(f'#define SKIN_TEST_PASSWORD "{password.decode()}"\n')
        out.write(f'#define SKIN_TEST_WRONG_PASSWORD "{found["none"].decode()}"\n')
        out.write(f'#define SKIN_TEST_WRONG_PASSWORD_PASSING_STORED "{found["stored.xml"].decode()}"\n')
        out.write(f'#define SKIN_TEST_WRONG_PASSWORD_PASSING_DEFLATED "{found["main.xml"].decode()}"\n')


if __name__ == "__main__":
    main()
