#!/usr/bin/python3
"""Measures what hostile pages cost the real programs in memory.

Serves pages on loopback (Tadek and Kwadrat over HTTPS with a certificate authority made here,
SuperSam over plain HTTP), each page an office's valid rate table followed by filler of one
shape up to just under the 16 MiB body cap, and

- runs `ravo-rates supersam EUR --url ...` once per shape, reading its peak resident memory
  from the kernel (wait4's ru_maxrss), and prints the peak per input byte;
- runs `ravo-rates all EUR` with every office serving the same shape (three pages at once),
  with --largest the largest page of the shape that each office reads whole alone (three
  documents at the budget);
- with --window, starts the real window under a private Xvfb pointed at the SuperSam server,
  clicks SuperSam once per shape and reads the window's resident memory before the fetch,
  its peak, and its resident memory once the fetch has ended.

Usage: scripts/page_memory.py [--build DIR] [--bytes N] [--shapes a,b] [--office NAME]
                              [--largest] [--window] [--no-all] [--no-rates]

Outside CI: each shape takes a few seconds and up to a few hundred megabytes (before the page
memory budget, gigabytes). Nothing leaves the machine: every server listens on 127.0.0.1.
"""
import argparse
import http.server
import os
import random
import shutil
import ssl
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CAP = 16 << 20  # the HTTP client's body cap

TABLES = {
    "tadek": '<html><body><table class="kursy_walut"><tbody><tr><td></td><td>EUR</td>'
             "<td>euro</td><td>428.40</td><td>436.90</td></tr></tbody></table>",
    "kwadrat": '<html><body><table id="AutoNumber2"><tr><td></td><td>Waluta</td><td>Kupno</td>'
               "<td>Sprzedaz</td></tr><tr><td></td><td><b>1 EUR</b></td><td><b>4.2500</b></td>"
               "<td><b>4.3200</b></td></tr></table>",
    "supersam": '<html><body><div><table class="mceItemTable cellPadding=4 width=90%"><tr>'
                "<td>Waluta</td><td></td><td>Kupno</td><td>Sprzedaz</td></tr><tr><td>"
                '<span style="FONT-SIZE: medium">EUR (euro)</span></td><td>1</td>'
                "<td>4.2600</td><td>4.3100</td></tr></table></div>",
}

ROWS = {
    "tadek": "<tr><td><img src=f.png></td><td>C{i:07d}</td><td>waluta</td><td>4{i:02d}.10</td>"
             "<td>4{i:02d}.90</td></tr>",
    "kwadrat": "<tr><td><img src=f.gif></td><td><font><b>1 C{i:07d}</b></font></td>"
               "<td><b>4.{i:04d}</b></td><td><b>4.{i:04d}</b></td></tr>",
    "supersam": '<tr><td><span style="FONT-SIZE: medium">C{i:07d} (waluta)</span></td>'
                "<td>1</td><td>4.{i:04d}</td><td>4.{i:04d}</td></tr>",
}

LETTERS = "abcdefghijklmnopqrstuvwxyz"

# The office's own table nested in a cell of its own first row, again and again: every row
# holds the rest of the page, and for Kwadrat every bold symbol holds the rest of the symbols.
NESTED = {
    "tadek": "<table class=kursy_walut><tr><td>x</td><td>",
    "kwadrat": "<table id=AutoNumber2><tr><td></td><td><b>x",
    "supersam": '<table class="mceItemTable cellPadding=4 width=90%"><tr><td>'
                '<span style="FONT-SIZE: medium">x',
}

# Filler shapes: one unit, repeated. "rate-rows" is the office's own table grown long (rows
# before the EUR row), the ordinary large page that must still be read.
SHAPES = {
    "p-x": "<p>x",
    "attributes": "<b " + " ".join(LETTERS) + ">",
    "comments": "<!---->",
    "bogus-comments": "<!>",
    "nested-tables": "<table><tr><td>",
    "deep-svg": "<g>",
    "controls": "\x01",
    "text": "x",
    "rate-rows": None,
    "nested-rate-tables": None,
}


def page_of(office, shape, size):
    table = TABLES[office]
    if shape == "small":
        return table.encode()
    if shape == "rate-rows":
        # The long table first, its EUR row at the end, so every reader walks every row.
        head, tail = table.split("<tr>", 1)
        rows, i, used = [], 0, len(table)
        while used < size:
            row = ROWS[office].format(i=i % 10000000)
            rows.append(row)
            used += len(row)
            i += 1
        return (head + "".join(rows) + "<tr>" + tail).encode()
    unit = (NESTED[office] if shape == "nested-rate-tables" else SHAPES[shape]).encode()
    prefix = (table + ("<svg>" if shape == "deep-svg" else "")).encode()
    return prefix + unit * ((size - len(prefix)) // len(unit))


class Pages:
    """What each server answers, changed between runs."""

    def __init__(self):
        self.lock = threading.Lock()
        self.body = {}

    def set(self, office, body):
        with self.lock:
            self.body[office] = body

    def get(self, office):
        with self.lock:
            return self.body.get(office, b"")


def serve(pages, office, context):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            body = pages.get(office)
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            try:
                self.wfile.write(body)
            except OSError:
                pass  # the client gave up (a deadline): nothing to report here
            self.close_connection = True

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if context is not None:
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def make_tls(tmp):
    def run(*argv):
        subprocess.run(argv, check=True, cwd=tmp, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"]
    run("openssl", "req", "-x509", *ec, "-days", "2", "-subj", "/CN=page-memory-ca",
        "-keyout", "ca.key", "-out", "ca.pem", "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    with open(os.path.join(tmp, "ext"), "w") as f:
        f.write("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
                "extendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1\n")
    run("openssl", "req", "-new", *ec, "-subj", "/CN=127.0.0.1", "-keyout", "srv.key",
        "-out", "srv.csr")
    run("openssl", "x509", "-req", "-in", "srv.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
        "-CAcreateserial", "-days", "2", "-extfile", "ext", "-out", "srv.pem")
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(tmp, "srv.pem"), os.path.join(tmp, "srv.key"))
    return context, os.path.join(tmp, "ca.pem")


def run_measured(argv, env, tmp):
    """Runs a program to its end; returns (peak RSS in bytes, seconds, its output)."""
    out_path = os.path.join(tmp, "out")
    with open(out_path, "wb") as out:
        start = time.monotonic()
        process = subprocess.Popen(argv, env=env, stdout=out, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    with open(out_path, "rb") as f:
        text = f.read().decode("utf-8", "replace")
    return usage.ru_maxrss * 1024, seconds, " | ".join(text.split("\n")).strip(" |")


def mb(n):
    return f"{n / 1e6:8.1f}"


def url_of(office, hosts):
    return f"{'http' if office == 'supersam' else 'https'}://{hosts[office]}" + \
        ("/tabela.htm" if office == "kwadrat" else "/")


def measure_rates(args, pages, hosts, env, tmp):
    rates = os.path.join(args.build, "tools/ravo_rates/ravo-rates")

    def read(office, shape, size):
        body = page_of(office, shape, size)
        pages.set(office, body)
        return (len(body),) + run_measured(
            [rates, office, "EUR", "--url", url_of(office, hosts)], env, tmp)

    def largest(office, shape):
        """The largest page of the shape that one read still reads whole: bisection on the
        outcome."""
        low, high = 1024, args.bytes
        while high - low > max(args.bytes // 256, 1024):
            middle = (low + high) // 2
            if "memory limit" in read(office, shape, middle)[3]:
                high = middle
            else:
                low = middle
        return low

    office = args.office
    print(f"ravo-rates {office} EUR --url {url_of(office, hosts)}   (MB = 10^6 bytes)")
    print(f"{'shape':18} {'page MB':>8} {'peak MB':>8} {'B/byte':>7} {'s':>5}  outcome")
    base = None
    for shape in ["small"] + args.shapes:
        size = args.bytes
        if args.largest and shape != "small":
            size = largest(office, shape)
        length, peak, seconds, text = read(office, shape, size)
        if base is None:
            base = peak
        per = f"{peak / length:7.1f}" if shape != "small" else "      -"
        print(f"{shape:18} {mb(length)} {mb(peak)} {per} {seconds:5.1f}  {text[:70]}")
    print(f"(baseline: the small page's peak, {base / 1e6:.1f} MB)")
    if args.no_all:
        return
    print()
    # With --largest, each office serves the largest page of the shape that it reads whole when
    # read alone: three documents at the budget, read at the same time.
    which = "the largest page read whole alone" if args.largest else "the same shape"
    print(f"ravo-rates all EUR, every office serving {which}")
    for shape in args.shapes:
        sizes = 0
        for o in TABLES:
            body = page_of(o, shape, largest(o, shape) if args.largest else args.bytes)
            pages.set(o, body)
            sizes += len(body)
        peak, seconds, text = run_measured([rates, "all", "EUR"], env, tmp)
        print(f"{shape:18} {mb(sizes)} {mb(peak)} {peak / sizes:7.1f} {seconds:5.1f}  "
              f"{text[:90]}")


def status_kb(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) * 1024
    return 0


def fetch_threads(pid):
    n = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                n += f.read().strip() == "ravo-fetch"
        except OSError:
            pass
    return n


def measure_window(args, pages, hosts, env, tmp):
    ravo = os.path.join(args.build, "src/ravo/main/ravo")
    # A display of its own at a random number: other sessions on this machine may be starting
    # servers with -displayfd at the same moment, which can hand two of them one number.
    xvfb, display = None, None
    for n in random.sample(range(300, 900), 20):
        if os.path.exists(f"/tmp/.X{n}-lock"):
            continue
        xvfb = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x1100x24", "-nolisten",
                                 "tcp"], stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{n}") or xvfb.poll() is not None:
                break
            time.sleep(0.05)
        if xvfb.poll() is None:
            display = str(n)
            break
    if display is None:
        sys.exit("page_memory: no Xvfb display")
    window_env = dict(env, DISPLAY=":" + display)
    app = subprocess.Popen([ravo], env=window_env, stderr=open(os.path.join(tmp, "ravo.stderr"), "wb"))
    try:
        where = None
        time.sleep(1.0)  # the window is mapped, then placed
        for _ in range(600):
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Ravo$",
                                    "getwindowgeometry", "--shell"], env=window_env,
                                   capture_output=True, text=True).stdout
            fields = dict(line.split("=", 1) for line in found.split() if "=" in line)
            if "X" in fields:
                where = int(fields["X"]), int(fields["Y"])
                break
            time.sleep(0.05)
        if where is None:
            sys.exit("page_memory: no Ravo window on :" + display + "; its standard error: " +
                     open(os.path.join(tmp, "ravo.stderr")).read())
        time.sleep(0.5)

        def click():
            # The SuperSam button; a click on it while it is selected unselects it. `--sync`
            # waits for the pointer to move, so it steps one pixel aside first.
            x, y = where[0] + 500, where[1] + 514
            subprocess.run(["xdotool", "mousemove", "--sync", str(x + 1), str(y), "mousemove",
                            "--sync", str(x), str(y), "click", "1"], env=window_env, check=True)

        print()
        print(f"the window (ravo), SuperSam at http://{hosts['supersam']}/: resident memory")
        print(f"{'shape':16} {'page MB':>8} {'before':>8} {'peak':>8} {'after':>8} "
              f"{'after-before':>12}")
        selected = False
        for shape in ["small"] + args.shapes:
            body = page_of("supersam", shape, args.bytes)
            pages.set("supersam", body)
            if selected:
                click()  # unselect: no fetch
                time.sleep(0.5)
            before = status_kb(app.pid, "VmRSS")
            click()
            selected = True
            started = time.monotonic()
            while fetch_threads(app.pid) == 0 and time.monotonic() - started < 2:
                time.sleep(0.01)
            while fetch_threads(app.pid) > 0 and time.monotonic() - started < 120:
                time.sleep(0.05)
            time.sleep(1.0)  # the frame that shows the outcome
            if app.poll() is not None:
                sys.exit("page_memory: the window ended: " + open(os.path.join(tmp, "ravo.stderr")).read())
            peak = status_kb(app.pid, "VmHWM")
            after = status_kb(app.pid, "VmRSS")
            print(f"{shape:16} {mb(len(body))} {mb(before)} {mb(peak)} {mb(after)} "
                  f"{(after - before) / 1e6:12.1f}")
    finally:
        app.terminate()
        app.wait()
        xvfb.terminate()
        xvfb.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build/release"))
    parser.add_argument("--bytes", type=int, default=CAP - 64 * 1024,
                        help="page size (default: 64 KiB under the body cap)")
    parser.add_argument("--shapes", default=",".join(SHAPES))
    parser.add_argument("--window", action="store_true", help="also measure the window")
    parser.add_argument("--no-all", action="store_true", help="skip ravo-rates all")
    parser.add_argument("--no-rates", action="store_true", help="skip ravo-rates altogether")
    parser.add_argument("--office", default="supersam", choices=sorted(TABLES),
                        help="the office whose reader ravo-rates runs on one page")
    parser.add_argument("--largest", action="store_true",
                        help="per shape, the largest page still read (bisection, up to --bytes)")
    args = parser.parse_args()
    args.shapes = [s for s in args.shapes.split(",") if s]
    for s in args.shapes:
        if s not in SHAPES:
            sys.exit(f"page_memory: unknown shape {s}; known: {', '.join(SHAPES)}")

    tmp = tempfile.mkdtemp(prefix="page-memory-")
    try:
        context, ca = make_tls(tmp)
        pages = Pages()
        servers = {o: serve(pages, o, None if o == "supersam" else context) for o in TABLES}
        hosts = {o: f"127.0.0.1:{s.server_address[1]}" for o, s in servers.items()}
        env = dict(os.environ, SSL_CERT_FILE=ca, RAVO_TADEK_HOST=hosts["tadek"],
                   RAVO_KWADRAT_HOST=hosts["kwadrat"], RAVO_SUPERSAM_HOST=hosts["supersam"],
                   XDG_CONFIG_HOME=tmp)
        if not args.no_rates:
            measure_rates(args, pages, hosts, env, tmp)
        if args.window:
            measure_window(args, pages, hosts, env, tmp)
        for s in servers.values():
            s.shutdown()
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
