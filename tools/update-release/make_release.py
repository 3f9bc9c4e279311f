#!/usr/bin/env python3
"""Makes signed test releases for the updater: a key pair, a signed artifact
and the release manifest that lists it, in the minisign formats the updater
reads. Ed25519 comes from the openssl command; nothing else is needed.

  make_release.py keygen DIR
      DIR/secret.pem   the signing key (PEM, never leaves the test)
      DIR/keyid        its 8-byte key id, hex
      DIR/public.key   base64 of the minisign public-key file (what the
                       application compiles in, or takes in a test build)
  make_release.py sign DIR ARTIFACT --version V --url URL [--target T]
                  [--notes TEXT] [--legacy] > manifest.json
      prints the release manifest whose entry for T (linux-x86_64) carries
      URL and the base64 minisign signature of ARTIFACT ("ED": BLAKE2b-512
      prehashed; --legacy signs the file itself, "Ed"). The signature's
      trusted comment names the file and the version V
      ("timestamp:0<TAB>file:NAME<TAB>version:V"), so the version a
      manifest claims is held to the signed one.
"""

import argparse
import base64
import hashlib
import json
import os
import subprocess
import sys
import tempfile


def openssl(*args, data=None):
    return subprocess.run(["openssl", *args], input=data, capture_output=True, check=True).stdout


def raw_public_key(secret_pem):
    der = openssl("pkey", "-in", secret_pem, "-pubout", "-outform", "DER")
    return der[-32:]  # the SubjectPublicKeyInfo of Ed25519 ends with the raw key


def ed25519_sign(secret_pem, message):
    with tempfile.NamedTemporaryFile() as f:
        f.write(message)
        f.flush()
        return openssl("pkeyutl", "-sign", "-inkey", secret_pem, "-rawin", "-in", f.name)


def keygen(folder):
    os.makedirs(folder, exist_ok=True)
    secret = os.path.join(folder, "secret.pem")
    openssl("genpkey", "-algorithm", "ed25519", "-out", secret)
    key_id = os.urandom(8)
    record = b"Ed" + key_id + raw_public_key(secret)
    text = (f"untrusted comment: minisign public key {key_id[::-1].hex().upper()}\n"
            + base64.b64encode(record).decode() + "\n")
    with open(os.path.join(folder, "keyid"), "w") as f:
        f.write(key_id.hex())
    with open(os.path.join(folder, "public.key"), "w") as f:
        f.write(base64.b64encode(text.encode()).decode())


def signature_file(folder, artifact_bytes, file_name, version, legacy):
    secret = os.path.join(folder, "secret.pem")
    with open(os.path.join(folder, "keyid")) as f:
        key_id = bytes.fromhex(f.read().strip())
    if legacy:
        algorithm, message = b"Ed", artifact_bytes
    else:
        algorithm, message = b"ED", hashlib.blake2b(artifact_bytes, digest_size=64).digest()
    signature = ed25519_sign(secret, message)
    trusted = f"timestamp:0\tfile:{file_name}\tversion:{version}"
    global_signature = ed25519_sign(secret, signature + trusted.encode())
    text = ("untrusted comment: signature from minisign secret key\n"
            + base64.b64encode(algorithm + key_id + signature).decode() + "\n"
            + f"trusted comment: {trusted}\n"
            + base64.b64encode(global_signature).decode() + "\n")
    return base64.b64encode(text.encode()).decode()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    sub = parser.add_subparsers(dest="verb", required=True)
    k = sub.add_parser("keygen")
    k.add_argument("folder")
    s = sub.add_parser("sign")
    s.add_argument("folder")
    s.add_argument("artifact")
    s.add_argument("--version", required=True)
    s.add_argument("--url", required=True)
    s.add_argument("--target", default="linux-x86_64")
    s.add_argument("--notes")
    s.add_argument("--legacy", action="store_true")
    args = parser.parse_args()
    if args.verb == "keygen":
        keygen(args.folder)
        return
    with open(args.artifact, "rb") as f:
        data = f.read()
    manifest = {
        "version": args.version,
        "pub_date": "2026-12-17T00:00:00Z",
        "platforms": {
            args.target: {
                "url": args.url,
                "signature": signature_file(args.folder, data, os.path.basename(args.artifact),
                                        args.version, args.legacy),
            }
        },
    }
    if args.notes is not None:
        manifest["notes"] = args.notes
    json.dump(manifest, sys.stdout)


if __name__ == "__main__":
    main()
