#!/usr/bin/env bash
# The portal's scoping, checked with curl against a running stand-in (test
# controls on): Awa Diop activates her account, then she and Ousmane Gueye
# each read every portal list with hostile queries, and each other's records
# by id. Resets the stand-in's data first and last.
#   STAND_IN=http://127.0.0.1:8000 testing/clinic-server/scripts/portal-scoping.sh
set -euo pipefail
BASE="${STAND_IN:-http://127.0.0.1:8000}"
API="$BASE/api/v1"
PASSWORD="${DEMO_PASSWORD:-korvel-demo}"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
post() { curl -sS -H 'content-type: application/json' -H 'accept-language: en' "$@"; }
status() { curl -sS -o /dev/null -w '%{http_code}' "$@"; }

post -X POST "$BASE/__test__/reset" -d '{"now":"2026-03-11T10:30:00Z"}' >/dev/null

token() { post -X POST "$API/auth/token/" -d "{\"email\":\"$1\",\"password\":\"$2\"}" | jq -r .access; }
ADMIN=$(token admin@demo.korvel.test "$PASSWORD")
patient_id() { curl -sS -H "authorization: Bearer $ADMIN" "$API/patients/?search=$1" | jq -r '.results[0].id'; }
OUSMANE_ID=$(patient_id Gueye)
AWA_ID=$(patient_id Awa%20Diop)
AWA_NUMBER=$(curl -sS -H "authorization: Bearer $ADMIN" "$API/patients/$AWA_ID/" | jq -r .patient_number)

# Awa activates her account: identity, mailed code, credentials.
IDENTITY="\"patient_number\":\"$AWA_NUMBER\",\"phone\":\"77 412 36 58\",\"date_of_birth\":\"1988-04-12\""
[ "$(status -X POST -H 'content-type: application/json' -H 'authorization: Bearer bad' "$API/accounts/patient/activation/request/" -d "{$IDENTITY}")" = 200 ] || fail "activation request"
CODE=$(curl -sS "$BASE/__test__/activation-mail?email=awa.diop@exemple.sn" | jq -r .code)
[ "$(status -X POST -H 'content-type: application/json' "$API/accounts/patient/activation/verify/" -d "{$IDENTITY,\"code\":\"$CODE\",\"username\":\"awa\",\"password\":\"Baobab-2026\"}")" = 201 ] || fail "activation verify"

OUSMANE=$(token patient@demo.korvel.test "$PASSWORD")
AWA=$(token awa.diop@exemple.sn Baobab-2026)

# Every `patient` of every row of every page of a list: one own id, nothing else.
check_list() { # who token own_id other_id path
  local who=$1 bearer=$2 own=$3 other=$4 path=$5
  for query in "" "patient=$other" "search=Diop" "search=Gueye" "status=draft" "status=cancelled" "status=in_progress" "period=past" "is_active=false" "page_size=1000" "patient=$other&page_size=1000"; do
    local page=1
    while :; do
      local answer code
      answer=$(curl -sS -w '\n%{http_code}' -H "authorization: Bearer $bearer" "$API$path?${query:+$query&}page=$page")
      code=${answer##*$'\n'}
      answer=${answer%$'\n'*}
      [ "$code" = 400 ] && [ -n "$query" ] && break
      [ "$code" = 200 ] || { fail "$who $path?$query answered $code"; break; }
      local strangers
      strangers=$(jq --argjson own "$own" '[.results[] | select(.patient != $own)] | length' <<<"$answer")
      [ "$strangers" = 0 ] || fail "$who $path?$query holds $strangers rows of another patient"
      [ "$(jq -r .next <<<"$answer")" = null ] && break
      page=$((page + 1))
    done
  done
}
for path in /appointments/ /prescriptions/ /billing/ /medical-records/ /laboratory/orders/; do
  check_list ousmane "$OUSMANE" "$OUSMANE_ID" "$AWA_ID" "$path"
  check_list awa "$AWA" "$AWA_ID" "$OUSMANE_ID" "$path"
done

# Each other's records by id: 404, like a missing one.
first_id() { curl -sS -H "authorization: Bearer $1" "$API$2" | jq -r "[.results[] | select($3)][0].id // empty"; }
AWA_INVOICE=$(first_id "$AWA" /billing/ '.status != "draft"')
OUSMANE_INVOICE=$(first_id "$OUSMANE" /billing/ '.status != "draft"')
AWA_PRESCRIPTION=$(first_id "$ADMIN" "/prescriptions/?patient=$AWA_ID&status=validated" true)
AWA_APPOINTMENT=$(first_id "$ADMIN" "/appointments/?patient_number=$AWA_NUMBER" '.status == "pending" or .status == "confirmed"')
OUSMANE_ORDER=$(first_id "$OUSMANE" /laboratory/orders/ true)
for name in AWA_INVOICE OUSMANE_INVOICE AWA_PRESCRIPTION AWA_APPOINTMENT OUSMANE_ORDER; do
  [ -n "${!name}" ] || fail "the demo data hold no $name"
done
for check in \
  "$OUSMANE GET /billing/$AWA_INVOICE/ 404" \
  "$OUSMANE GET /billing/$AWA_INVOICE/pdf/ 404" \
  "$AWA GET /billing/$OUSMANE_INVOICE/ 404" \
  "$OUSMANE GET /prescriptions/$AWA_PRESCRIPTION/pdf/ 404" \
  "$AWA GET /laboratory/orders/$OUSMANE_ORDER/ 404" \
  "$AWA GET /laboratory/orders/$OUSMANE_ORDER/pdf/ 404" \
  "$OUSMANE POST /appointments/$AWA_APPOINTMENT/cancel/ 404" \
  "$OUSMANE GET /billing/$OUSMANE_INVOICE/pdf/ 200" \
  "$OUSMANE GET /laboratory/orders/$OUSMANE_ORDER/pdf/ 200" \
  "$OUSMANE GET /patients/$OUSMANE_ID/ 403" \
  "$AWA GET /consultations/ 403" \
  "$AWA GET /payments/ 403"; do
  read -r bearer method path expected <<<"$check"
  body=()
  [ "$method" = POST ] && body=(-H 'content-type: application/json' -d '{}')
  got=$(status -X "$method" -H "authorization: Bearer $bearer" "${body[@]}" "$API$path")
  [ "$got" = "$expected" ] || fail "$method $path answered $got, not $expected"
done

post -X POST "$BASE/__test__/reset" -d '{}' >/dev/null
if [ "$failures" -gt 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "portal scoping: every check passed"
