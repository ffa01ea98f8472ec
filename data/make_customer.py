#!/usr/bin/env python3
"""Writes the sample table CUSTOMER.dbf (dBase III with a .dbt memo file).

Made-up customers, the same bytes on every run. Text is CP437, the code page
the table layer reads. Standard library only.

    make_customer.py                      # data/CUSTOMER.dbf + CUSTOMER.dbt (300 records)
    make_customer.py --records 1000000 --out /tmp/big --no-memo
"""
import argparse
import os
import random
import struct

FIRST = ["Anna", "Bert", "Carla", "Dieter", "Eva", "François", "Günther", "Hélène", "Ingrid", "Jürgen",
         "Karl", "Lena", "Marta", "Nils", "Olga", "Peña", "Quentin", "Rosa", "Sven", "Tomás", "Ute",
         "Victor", "Walter", "Xenia", "Yusuf", "Zoë"]
LAST = ["Ångström", "Becker", "Castaño", "Dubois", "Eriksson", "Fischer", "García", "Hoffmann", "Ibáñez",
        "Jensen", "Köhler", "Lefèvre", "Müller", "Nuñez", "O'Brien", "Petersen", "Quinn", "Roßmann",
        "Schäfer", "Torres", "Ulrich", "Vogel", "Weiß", "Yildiz", "Zimmermann"]
STREETS = ["Main St", "Oak Ave", "Elm Rd", "Lindenweg", "Rue de la Paix", "Calle Mayor", "Bahnhofstraße",
           "Harbour Rd", "Mill Lane", "Church St"]
CITIES = [("Springfield", "IL"), ("Riverton", "WY"), ("Lakeside", "CA"), ("Fairview", "TX"),
          ("Georgetown", "KY"), ("Salem", "OR"), ("Madison", "WI"), ("Clinton", "NY"),
          ("Ashland", "OH"), ("Burlington", "VT"), ("Dover", "DE"), ("Milton", "MA")]
NOTES = ["Prefers contact by mail.", "Pays on time.", "Asked for a catalogue in spring.",
         "Wants delivery after 5 pm.", "Old customer since the shop opened.", "Discount 5 % agreed.",
         "Called about the invoice twice.", "Größere Bestellung im Herbst geplant."]

# name, type, length, decimals
FIELDS = [
    ("ID", "N", 7, 0),
    ("FIRST", "C", 15, 0),
    ("LAST", "C", 20, 0),
    ("STREET", "C", 30, 0),
    ("CITY", "C", 20, 0),
    ("STATE", "C", 2, 0),
    ("ZIP", "C", 10, 0),
    ("HIREDATE", "D", 8, 0),
    ("MARRIED", "L", 1, 0),
    ("AGE", "N", 3, 0),
    ("SALARY", "N", 12, 2),
    ("RATING", "F", 6, 1),
    ("NOTES", "M", 10, 0),
]


def header(fields, nrec, version):
    reclen = 1 + sum(f[2] for f in fields)
    hlen = 32 + 32 * len(fields) + 1
    # Last update 2024-03-01; language driver 0x01 (CP437).
    out = struct.pack("<BBBBIHH20x", version, 124, 3, 1, nrec, hlen, reclen)
    out = out[:29] + b"\x01" + out[30:]
    for name, typ, length, dec in fields:
        out += struct.pack("<11sc4xBB14x", name.encode("ascii"), typ.encode("ascii"), length, dec)
    return out + b"\r"


def fmt(value, typ, length, dec):
    if typ == "C":
        return value.encode("cp437")[:length].ljust(length, b" ")
    if typ in "NF":
        return ("" if value is None else "%*.*f" % (length, dec, value)).rjust(length).encode("ascii")
    if typ == "D":
        return (value or "").ljust(8).encode("ascii")
    return value.encode("ascii").rjust(length)


def customers(n, rng):
    for i in range(1, n + 1):
        city, state = rng.choice(CITIES)
        year, month, day = rng.randint(1975, 2023), rng.randint(1, 12), rng.randint(1, 28)
        yield {
            "deleted": i % 37 == 0,
            "ID": i,
            "FIRST": rng.choice(FIRST),
            "LAST": rng.choice(LAST),
            "STREET": "%d %s" % (rng.randint(1, 999), rng.choice(STREETS)),
            "CITY": city,
            "STATE": state,
            "ZIP": "%05d" % rng.randint(1000, 99999),
            "HIREDATE": None if i % 23 == 0 else "%04d%02d%02d" % (year, month, day),
            "MARRIED": rng.choice("TF") if i % 19 else " ",
            "AGE": rng.randint(18, 90),
            "SALARY": None if i % 29 == 0 else rng.randint(1500000, 12000000) / 100,
            "RATING": rng.randint(0, 50) / 10,
            "NOTES": " ".join(rng.sample(NOTES, rng.randint(1, 3))) if i % 4 == 0 else "",
        }


def write(out_dir, nrec, memo, seed):
    fields = FIELDS if memo else FIELDS[:-1]
    rng = random.Random(seed)
    os.makedirs(out_dir, exist_ok=True)
    dbf_path = os.path.join(out_dir, "CUSTOMER.dbf")
    dbt_path = os.path.join(out_dir, "CUSTOMER.dbt")
    memo_blocks = []
    next_block = 1
    with open(dbf_path, "wb") as f:
        f.write(header(fields, nrec, 0x83 if memo else 0x03))
        chunk = []
        for rec in customers(nrec, rng):
            parts = [b"*" if rec["deleted"] else b" "]
            for name, typ, length, dec in fields:
                if typ == "M":
                    text = rec[name]
                    if text:
                        data = text.encode("cp437") + b"\x1a\x1a"
                        data += b"\0" * (-len(data) % 512)
                        memo_blocks.append(data)
                        parts.append(str(next_block).rjust(length).encode("ascii"))
                        next_block += len(data) // 512
                    else:
                        parts.append(b" " * length)
                else:
                    parts.append(fmt(rec[name], typ, length, dec))
            chunk.append(b"".join(parts))
            if len(chunk) >= 4096:
                f.write(b"".join(chunk))
                chunk = []
        f.write(b"".join(chunk))
        f.write(b"\x1a")
    if memo:
        with open(dbt_path, "wb") as f:
            f.write(struct.pack("<I", next_block).ljust(512, b"\0"))
            f.writelines(memo_blocks)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--records", type=int, default=300)
    ap.add_argument("--out", default=os.path.dirname(os.path.abspath(__file__)))
    ap.add_argument("--no-memo", action="store_true", help="leave out the memo field and the .dbt file")
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    write(args.out, args.records, not args.no_memo, args.seed)


if __name__ == "__main__":
    main()
