#!/usr/bin/env bash
# Hotkey to upload request, end to end: the real program on a 3840x2160 Xvfb screen showing
# the benchmarks' synthetic desktop, Ctrl+Print pressed with xdotool, the time taken until the
# upload request reaches a local fake image host; against `scrot -o` writing the same screen to
# a file. Prints every run, the medians and their ratio, and the PNG sizes; then the same
# for captures made once the previous link's balloon is gone. Then the idle
# resident memory of the program before and after a burst of 30 captures.
#   bench/hotkey_to_upload.sh [build folder] [runs]
# The build folder needs the program and bench_pngencode (Release builds give fair numbers).
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
runs=${2:-7}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

now() { date +%s.%N; }
elapsed_ms() { python3 -c "import sys; print(round((float(sys.argv[2]) - float(sys.argv[1])) * 1000, 1))" "$1" "$2"; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The screen.
exec 3> "$work/display"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 3840x2160x24 2>/dev/null &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
"$build/bench/bench_pngencode" --screen="$work/screen.png"
# ImageMagick sets the root window's background and still exits with 1.
display -window root "$work/screen.png" || true

# The fake host: records when each upload request arrives and the size of its PNG.
cat > "$work/host.py" <<'PY'
import http.server, sys, time
work = sys.argv[1]
reply = (b'{"data":{"id":"aB3dE","link":"https://i.example.test/aB3dE.png","deletehash":"dh1",'
         b'"width":3840,"height":2160,"size":1,"title":"","description":""},"success":true,"status":200}')
class Host(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        arrived = time.time()
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        start = body.find(b"\x89PNG")
        end = body.find(b"IEND", start)
        size = end + 8 - start if start >= 0 and end >= 0 else 0
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)
        with open(work + "/requests", "a") as log:
            log.write("%.6f %d\n" % (arrived, size))
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Host)
with open(work + "/port", "w") as f:
    f.write(str(server.server_address[1]))
server.serve_forever()
PY
python3 "$work/host.py" "$work" &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/port" ]] && break; sleep 0.1; done
port=$(cat "$work/port")
touch "$work/requests"

# The program, uploading to the fake host, no editor, nothing opened in a browser.
mkdir -p "$work/home"
cat > "$work/home/vistrelle.ini" <<INI
[General]
Provider=imgur
Editor=false
FirstRun=false
SaveCopy=false

[Servers]
Imgur=http://127.0.0.1:$port
Plarion=http://127.0.0.1:$port
Site=http://127.0.0.1:$port
INI
VISTRELLE_HOME="$work/home" "$build/vistrelle" >/dev/null 2>&1 &
program=$!
pids+=($program)

requests() { wc -l < "$work/requests"; }
# Presses Ctrl+Print and prints the milliseconds until the next request arrives.
capture() {
  local before started
  before=$(requests)
  started=$(now)
  xdotool key ctrl+Print
  for _ in $(seq 600); do
    if (($(requests) > before)); then
      elapsed_ms "$started" "$(tail -n1 "$work/requests" | cut -d' ' -f1)"
      return 0
    fi
    sleep 0.05
  done
  echo "no upload request arrived" >&2
  return 1
}

# Warm-up: the program has its hotkeys once a capture arrives; one more to be warm.
for _ in $(seq 40); do
  before=$(requests)
  xdotool key ctrl+Print
  sleep 0.5
  (($(requests) > before)) && break
done
sleep 1
capture > /dev/null
sleep 1

ours=()
theirs=()
for i in $(seq "$runs"); do
  ours+=("$(capture)")
  sleep 1
  started=$(now)
  scrot -o "$work/scrot.png"
  theirs+=("$(elapsed_ms "$started" "$(now)")")
  sleep 1
  echo "run $i: hotkey to upload request ${ours[-1]} ms, scrot -o ${theirs[-1]} ms"
done

ours_median=$(printf '%s\n' "${ours[@]}" | median)
theirs_median=$(printf '%s\n' "${theirs[@]}" | median)
our_png=$(tail -n1 "$work/requests" | cut -d' ' -f2)
scrot_png=$(stat -c %s "$work/scrot.png")
echo "median hotkey to upload request: $ours_median ms"
echo "median scrot -o: $theirs_median ms"
echo "ratio (ours / scrot): $(python3 -c "print(round($ours_median / $theirs_median, 3))")"
echo "PNG bytes: ours $our_png, scrot $scrot_png"

# Each capture above came while the previous link's balloon was up, so the program first
# took it down and let the windows below repaint. The same once the balloon (30 s) has gone.
quiet=()
for i in $(seq "$runs"); do
  sleep 31
  quiet+=("$(capture)")
  echo "run $i, no balloon up: hotkey to upload request ${quiet[-1]} ms"
done
quiet_median=$(printf '%s\n' "${quiet[@]}" | median)
echo "median hotkey to upload request, no balloon up: $quiet_median ms"
echo "ratio (ours / scrot), no balloon up: $(python3 -c "print(round($quiet_median / $theirs_median, 3))")"

# Idle memory: after the last upload the program gives freed memory back within seconds.
rss_mib() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$program/status"; }
sleep 6
idle_before=$(rss_mib)
before=$(requests)
for _ in $(seq 30); do xdotool key ctrl+Print; sleep 0.2; done
for _ in $(seq 1200); do (($(requests) >= before + 30)) && break; sleep 0.25; done
echo "burst: $(($(requests) - before)) of 30 captures uploaded, peak so far $(awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$program/status") MiB"
sleep 6
idle_after=$(rss_mib)
echo "idle resident memory: $idle_before MiB before the burst, $idle_after MiB after"
