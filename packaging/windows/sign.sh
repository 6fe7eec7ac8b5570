#!/bin/sh
# Signs Windows files (Pravelon.exe, the MSI) with a code-signing certificate, Authenticode
# through osslsigncode, and keeps each signature detached beside the signed file, so that what
# is published is the reproducible build plus its signature: anyone can rebuild the unsigned
# file, and `osslsigncode attach-signature` puts the signature back on it, byte for byte.
#
#   sign.sh [--cert FILE] [--key FILE] [--pass-file FILE] [--timestamp URL] [--out FOLDER] FILE...
#
# The certificate and the key come from files outside the source tree, named by the options
# or by the environment: PRAVELON_SIGNING_CERT (the certificate, PEM or DER; a PEM file may
# hold its chain after it), PRAVELON_SIGNING_KEY (its private key, PEM or DER),
# PRAVELON_SIGNING_PASS_FILE (a file holding the key's pass phrase, when it has one) and
# PRAVELON_SIGNING_TIMESTAMP (an RFC 3161 time-stamp server, so that the signature outlives
# the certificate). For each FILE, FOLDER (by default "signed" beside the first FILE) gets the
# signed file under the same name and its signature as NAME.p7s (DER PKCS #7).
set -eu

cert=${PRAVELON_SIGNING_CERT:-}
key=${PRAVELON_SIGNING_KEY:-}
pass_file=${PRAVELON_SIGNING_PASS_FILE:-}
timestamp=${PRAVELON_SIGNING_TIMESTAMP:-}
out=
while [ $# -gt 0 ]; do
    case $1 in
    --cert) cert=$2; shift 2 ;;
    --key) key=$2; shift 2 ;;
    --pass-file) pass_file=$2; shift 2 ;;
    --timestamp) timestamp=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "sign.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done

fail() {
    echo "sign.sh: $*" >&2
    exit 1
}

[ $# -gt 0 ] || fail "no file to sign (usage: sign.sh [--cert FILE] [--key FILE] [--pass-file FILE] [--timestamp URL] [--out FOLDER] FILE...)"
command -v osslsigncode >/dev/null 2>&1 ||
    fail "osslsigncode is missing (Debian's osslsigncode: scripts/windows-packages.txt)"
[ -n "$cert" ] || fail "no certificate: give --cert FILE or set PRAVELON_SIGNING_CERT"
[ -n "$key" ] || fail "no key: give --key FILE or set PRAVELON_SIGNING_KEY"
tree=$(cd "$(dirname "$0")/../.." && pwd -P)
for secret in "$cert" "$key" ${pass_file:+"$pass_file"}; do
    [ -r "$secret" ] || fail "cannot read $secret"
    case $(realpath "$secret") in
    "$tree"/*) fail "$secret is inside the source tree ($tree): keep the signing files elsewhere" ;;
    esac
done

[ -n "$out" ] || out=$(dirname "$1")/signed
mkdir -p "$out"
# The files are written in a folder of their own, then moved into place.
scratch=$(mktemp -d "$out/.signing.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
for file in "$@"; do
    name=$(basename "$file")
    signed=$out/$name
    work=$scratch/$name
    set -- -certs "$cert" -key "$key" -h sha256 -n Pravelon -i https://kov.it/pravelon
    [ -z "$pass_file" ] || set -- "$@" -readpass "$pass_file"
    [ -z "$timestamp" ] || set -- "$@" -ts "$timestamp"
    said=$(osslsigncode sign "$@" -in "$file" -out "$work" 2>&1) ||
        fail "signing $file failed: $said"
    said=$(osslsigncode extract-signature -in "$work" -out "$work.p7s" 2>&1) ||
        fail "the signature of $file cannot be extracted: $said"
    rm -f "$signed" "$signed.p7s"
    mv "$work.p7s" "$signed.p7s"
    mv "$work" "$signed"
    echo "signed $signed (signature: $signed.p7s)"
done
