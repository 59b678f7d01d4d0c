#!/usr/bin/env bash
# Regenerates the encryption fixtures in this folder with independent tools:
# the openssl command line (AES-256-CBC, SHA-256), python3's zlib/gzip/base64
# and printf/xxd. The app's own code is never used here.
#
#   tests/data/encryption/make_vectors.sh
#
# The keys below are fixture keys for tests only.
set -euo pipefail
cd "$(dirname "$0")"

KEY='ferrolyn-fixture-key'
KEY_UTF8='clé-Ω-ключ'
WRONG_KEY='not-the-fixture-key'
IV='8f1e2d3c4b5a69788796a5b4c3d2e1f0'
ZERO_IV='00000000000000000000000000000000'

hex_of() { printf '%s' "$1" | xxd -p | tr -d '\n'; }
aes_key() { printf '%s' "$1" | openssl dgst -sha256 -r | cut -d' ' -f1; }
sha256_hex_of_hex() { printf '%s' "$1" | xxd -r -p | openssl dgst -sha256 -r | cut -d' ' -f1; }
# enc KEYTEXT IVHEX PLAINHEX -> ciphertext hex
enc() { printf '%s' "$3" | xxd -r -p | openssl enc -aes-256-cbc -K "$(aes_key "$1")" -iv "$2" | xxd -p | tr -d '\n'; }
# dec_fails KEYTEXT IVHEX CIPHERHEX: succeeds only when openssl rejects the ciphertext
dec_fails() {
    if printf '%s' "$3" | xxd -r -p | openssl enc -d -aes-256-cbc -K "$(aes_key "$1")" -iv "$2" >/dev/null 2>&1; then
        echo "expected openssl to reject: $*" >&2
        exit 1
    fi
}

# --- AES vectors: name, key text, IV hex, plain text hex, ciphertext hex --------
{
    printf '# name\tkey\tiv\tplain_hex\tcipher_hex\n'
    row() { # name key plain
        local plain_hex
        plain_hex=$(hex_of "$3")
        printf '%s.iv\t%s\t%s\t%s\t%s\n' "$1" "$2" "$IV" "$plain_hex" "$(enc "$2" "$IV" "$plain_hex")"
        printf '%s.zero\t%s\t%s\t%s\t%s\n' "$1" "$2" "$ZERO_IV" "$plain_hex" "$(enc "$2" "$ZERO_IV" "$plain_hex")"
    }
    row empty "$KEY" ''
    row short "$KEY" 'hello'
    row fifteen_bytes "$KEY" 'fifteen bytes!!'
    row one_full_block "$KEY" '0123456789abcdef'
    row non_ascii "$KEY" 'Stahl – Ø 12 mm · 7,5 € ✓'
    row json_text "$KEY" '{"email":"buyer@example.com","password":"p@ss w0rd"}'
    row non_ascii_key "$KEY_UTF8" 'priced in USD'
} > aes_vectors.tsv

# --- Failures: name, routine, key, input, expected failure kind ---------------
BAD_UTF8_HEX='fffe41c328'
BAD_UTF8_ZERO=$(enc "$KEY" "$ZERO_IV" "$BAD_UTF8_HEX")
BAD_UTF8_IV=$(enc "$KEY" "$IV" "$BAD_UTF8_HEX")
SURROGATE_ZERO=$(enc "$KEY" "$ZERO_IV" '4aeda080')   # "J" + an encoded UTF-16 surrogate
OVERLONG_ZERO=$(enc "$KEY" "$ZERO_IV" 'c0af41')      # overlong "/"
CUT_SEQ_ZERO=$(enc "$KEY" "$ZERO_IV" '41e282')       # sequence cut at the end
JSON_HEX=$(hex_of '{"email":"buyer@example.com","password":"p@ss w0rd"}')
JSON_ZERO=$(enc "$KEY" "$ZERO_IV" "$JSON_HEX")
JSON_IV=$(enc "$KEY" "$IV" "$JSON_HEX")
dec_fails "$WRONG_KEY" "$ZERO_IV" "$JSON_ZERO"
dec_fails "$WRONG_KEY" "$IV" "$JSON_IV"
TRUNC_MID=${JSON_ZERO:0:$((${#JSON_ZERO} - 8))}      # not a whole number of blocks
TRUNC_BLOCK=${JSON_ZERO:0:$((${#JSON_ZERO} - 32))}   # last block missing
dec_fails "$KEY" "$ZERO_IV" "$TRUNC_BLOCK"
FLIPPED_LAST=${JSON_ZERO:0:$((${#JSON_ZERO} - 2))}$(printf '%02x' $(( (0x${JSON_ZERO: -2}) ^ 0x01 )))
dec_fails "$KEY" "$ZERO_IV" "$FLIPPED_LAST"
{
    printf '# name\troutine\tkey\tinput\texpected\n'
    printf 'decrypted bytes are not UTF-8 (zero IV)\tzero\t%s\t%s\tutf8\n' "$KEY" "$BAD_UTF8_ZERO"
    printf 'decrypted bytes are not UTF-8 (prefixed IV)\tprefixed\t%s\t%s%s\tutf8\n' "$KEY" "$IV" "$BAD_UTF8_IV"
    printf 'decrypted bytes are not UTF-8 (colon form)\tcolon\t%s\t%s:%s\tutf8\n' "$KEY" "$IV" "$BAD_UTF8_IV"
    printf 'an encoded surrogate is not UTF-8\tzero\t%s\t%s\tutf8\n' "$KEY" "$SURROGATE_ZERO"
    printf 'an overlong sequence is not UTF-8\tzero\t%s\t%s\tutf8\n' "$KEY" "$OVERLONG_ZERO"
    printf 'a sequence cut at the end is not UTF-8\tzero\t%s\t%s\tutf8\n' "$KEY" "$CUT_SEQ_ZERO"
    printf 'an encoded surrogate is not UTF-8 (hash)\thash\t%s\t%s\tutf8\n' "$KEY" "$SURROGATE_ZERO"
    printf 'wrong key (zero IV)\tzero\t%s\t%s\tcipher\n' "$WRONG_KEY" "$JSON_ZERO"
    printf 'wrong key (prefixed IV)\tprefixed\t%s\t%s%s\tcipher\n' "$WRONG_KEY" "$IV" "$JSON_IV"
    printf 'wrong key (colon form)\tcolon\t%s\t%s:%s\tcipher\n' "$WRONG_KEY" "$IV" "$JSON_IV"
    printf 'ciphertext cut inside a block\tzero\t%s\t%s\tcipher\n' "$KEY" "$TRUNC_MID"
    printf 'ciphertext missing its last block\tzero\t%s\t%s\tcipher\n' "$KEY" "$TRUNC_BLOCK"
    printf 'last ciphertext byte flipped\tzero\t%s\t%s\tcipher\n' "$KEY" "$FLIPPED_LAST"
    printf 'colon form with a 15-byte IV\tcolon\t%s\t%s:%s\tcipher\n' "$KEY" "${IV:0:30}" "$JSON_IV"
    printf 'hash of a token under the wrong key\thash\t%s\t%s\tcipher\n' "$WRONG_KEY" "$JSON_ZERO"
} > failures.tsv

# --- Security header: key, zero-IV ciphertext hex of the token, SHA-256 hex --
{
    printf '# name\tkey\tcipher_hex\tsha256_hex\n'
    hrow() { # name key token
        local plain_hex
        plain_hex=$(hex_of "$3")
        printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$(enc "$2" "$ZERO_IV" "$plain_hex")" "$(sha256_hex_of_hex "$plain_hex")"
    }
    hrow empty_token "$KEY" ''
    hrow short_token "$KEY" 'sec-token-0001'
    hrow long_token "$KEY" "$(printf 'tenant-security-token-%.0s' 1 2 3 4 5 6 7 8)"
    hrow non_ascii_token "$KEY_UTF8" 'jeton-sécurité'
} > hash_vectors.tsv

# --- Sealed payloads: routine, key, payload, random bytes (nonce then IV), ---
# --- ts, expected JSON text, expected sealed hex -------------------------------
NONCE_BYTES='00112233445566778899aabbccddeeff'
NONCE=$(printf '%s' "$NONCE_BYTES" | xxd -r -p | python3 -c 'import base64,sys; print(base64.urlsafe_b64encode(sys.stdin.buffer.read()).decode())')
TS=1766300000123
{
    printf '# name\troutine\tkey\tpayload\trandom_hex\tts\tjson_text\tsealed_hex\n'
    srow() { # name routine payload random json
        local json_hex iv
        json_hex=$(hex_of "$5")
        iv=${4: -32}
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s%s\n' "$1" "$2" "$KEY" "$3" "$4" "$TS" "$5" "$iv" "$(enc "$KEY" "$iv" "$json_hex")"
    }
    srow 'empty map' nonce '{}' "$NONCE_BYTES$IV" \
        "{\"nonce\":\"$NONCE\",\"ts\":$TS}"
    srow 'login fields come first' nonce '{"email":"buyer@example.com","password":"p@ss w0rd"}' "$NONCE_BYTES$IV" \
        "{\"email\":\"buyer@example.com\",\"password\":\"p@ss w0rd\",\"nonce\":\"$NONCE\",\"ts\":$TS}"
    srow 'present keys keep their place' nonce '{"ts":1,"email":"x@example.com","nonce":"stale"}' "$NONCE_BYTES$IV" \
        "{\"ts\":$TS,\"email\":\"x@example.com\",\"nonce\":\"$NONCE\"}"
    srow 'nested values and non-ASCII text' nonce '{"otp":"042917","meta":{"z":1,"a":[true,null]},"name":"Zoë"}' "$NONCE_BYTES$IV" \
        "{\"otp\":\"042917\",\"meta\":{\"z\":1,\"a\":[true,null]},\"name\":\"Zoë\",\"nonce\":\"$NONCE\",\"ts\":$TS}"
    srow 'plain seal adds nothing' plain '{"password":"hunter2"}' "$IV" \
        '{"password":"hunter2"}'
} > seal_vectors.tsv

# --- Compressed payloads (base64 of zlib or gzip streams) -----------------------
python3 - <<'PY'
import base64, gzip, json, zlib

def write(name, text):
    with open(name, "w", encoding="utf-8", newline="") as f:
        f.write(text)

rows = [
    {"sku": "A36-PL-0.25", "name": "Plate \u00bc\" A36", "price": 240.0, "qty": 12, "tags": ["plate", "hot-rolled"]},
    {"sku": "HSS-4x4x1/4", "name": "Tube \u00d8 4\u00d74", "price": 1099.5, "qty": 0, "tags": []},
    {"sku": "W8x31", "name": "Wide flange", "price": None, "qty": 3, "tags": ["beam"]},
]
array_text = json.dumps(rows, ensure_ascii=False, separators=(",", ":"))
object_text = json.dumps({"version": 7, "region": "us-central", "items": rows[:1]}, ensure_ascii=False)
words = "steel plate and angle, not JSON at all"

write("json_array.json", array_text)
write("json_object.json", object_text)
write("words.txt", words)
write("json_array.zlib.b64", base64.b64encode(zlib.compress(array_text.encode(), 9)).decode())
write("json_object.gzip.b64url", base64.urlsafe_b64encode(gzip.compress(object_text.encode(), 9, mtime=0)).decode())
write("words.zlib.b64", base64.b64encode(zlib.compress(words.encode(), 6)).decode())
write("words.gzip.b64", base64.b64encode(gzip.compress(words.encode(), 1, mtime=0)).decode())
malformed = '[{"sku":"A36","price":24'
write("malformed_json.txt", malformed)
write("malformed_json.zlib.b64", base64.b64encode(zlib.compress(malformed.encode())).decode())
write("not_compressed.b64", base64.b64encode(b"this is plain text, not a zlib or gzip stream").decode())
write("bad_utf8.zlib.b64", base64.b64encode(zlib.compress(b"\xff\xfe not utf-8 \xc3")).decode())
whole = zlib.compress(array_text.encode(), 9)
write("truncated.zlib.b64", base64.b64encode(whole[: len(whole) // 2]).decode())
# A URL-safe payload whose base64 holds '-' or '_' (text chosen so that it does).
url_text = "\u00ff?>~"
url_bytes = zlib.compress(url_text.encode(), 9)
url_b64 = base64.urlsafe_b64encode(url_bytes).decode()
assert "-" in url_b64 or "_" in url_b64, url_b64
write("url_alphabet.zlib.b64url", url_b64)
write("url_alphabet.txt", url_text)
PY

# --- A small catalogue: JSON -> zlib -> base64 -> AES zero IV -> hex -------------
CAT_B64=$(cat json_array.zlib.b64)
enc "$KEY" "$ZERO_IV" "$(hex_of "$CAT_B64")" > catalogue.enc.hex

echo "fixtures written to $(pwd)"
