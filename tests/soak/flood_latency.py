#!/usr/bin/env python3
"""How much clients that flood quendra-host --listen with blocks the plug-in cannot parse slow the others.

Starts the harness (JSON lines on a pseudo-terminal, so each row is seen as it is printed), lets FLOODERS
clients send unparseable blocks as fast as they can, and has CLIENTS well-behaved clients send BLOCKS blocks
each, one at a time, each waiting for its row. Prints the rows per second and the row latency of the
well-behaved clients, and the flood's rate.

    tests/soak/flood_latency.py HARNESS PLUGIN FLOODERS [CLIENTS] [BLOCKS]
"""
import json, os, pty, socket, statistics, subprocess, sys, tempfile, threading, time, tty

harness, plugin, flooders = sys.argv[1], sys.argv[2], int(sys.argv[3])
clients = int(sys.argv[4]) if len(sys.argv) > 4 else 4
blocks = int(sys.argv[5]) if len(sys.argv) > 5 else 300
work = tempfile.mkdtemp()
settings = os.path.join(work, "settings.ini")
with open(settings, "wb") as f:
    f.write(b"[Common]\r\nExport nodes=False\r\n")
hidden = "FULL_DATA_PACKET,DATA_PACKET,DATE_TIME_STAMP,DATA_SOURCE_ID,DATA_SOURCE_FULL_NAME,DATA_SOURCE_NAME"
master, slave = pty.openpty()
tty.setraw(slave)
errors = os.path.join(work, "err")
host = subprocess.Popen([harness, "--plugin", plugin, "--settings", settings, "--format", "jsonl", "--hide",
                         hidden, "--listen", "0"], stdout=slave, stderr=open(errors, "wb"))
os.close(slave)
port = None
for _ in range(1000):
    text = open(errors, "rb").read().decode(errors="replace")
    if "listening on 127.0.0.1:" in text:
        port = int(text.split("listening on 127.0.0.1:")[1].split()[0])
        break
    time.sleep(0.01)
if port is None:
    sys.exit("the harness did not start listening")

last_row = {}  # client -> number of its last row printed
seen = threading.Condition()


def read_rows():
    pending = b""
    while True:
        try:
            data = os.read(master, 65536)
        except OSError:
            return
        if not data:
            return
        pending += data
        *lines, pending = pending.split(b"\n")
        with seen:
            for line in lines:
                line = line.strip()
                if line.startswith(b"{"):
                    row = json.loads(line)
                    if "c" in row:
                        last_row[int(row["c"])] = int(row["n"])
            seen.notify_all()


threading.Thread(target=read_rows, daemon=True).start()
stop = False
flooded = [0]


def flood():
    s = socket.create_connection(("127.0.0.1", port))
    chunk = b"<Data></a></b>x</Data>" * 200
    while not stop:
        s.sendall(chunk)
        flooded[0] += len(chunk)
    s.close()


flood_threads = [threading.Thread(target=flood) for _ in range(flooders)]
for t in flood_threads:
    t.start()
time.sleep(0.5)  # the flood under way
latencies = []


def client(c):
    s = socket.create_connection(("127.0.0.1", port))
    for n in range(blocks):
        started = time.perf_counter()
        s.sendall(b'<Data><r c="%d" n="%d"/></Data>' % (c, n))
        with seen:
            if not seen.wait_for(lambda: last_row.get(c, -1) >= n, timeout=600):
                sys.exit(f"no row for client {c} block {n}")
        latencies.append(time.perf_counter() - started)
    s.close()


started = time.perf_counter()
threads = [threading.Thread(target=client, args=(c,)) for c in range(1, clients + 1)]
for t in threads:
    t.start()
for t in threads:
    t.join()
elapsed = time.perf_counter() - started
stop = True
for t in flood_threads:
    t.join()
host.terminate()
host.wait(timeout=60)
latencies.sort()
print(f"flooders {flooders}: {clients}x{blocks} rows in {elapsed:.2f} s = {clients * blocks / elapsed:.0f} rows/s, "
      f"row latency median {statistics.median(latencies) * 1000:.2f} ms, "
      f"p99 {latencies[int(len(latencies) * .99)] * 1000:.2f} ms; flood {flooded[0] / elapsed / 1e6:.1f} MB/s")
