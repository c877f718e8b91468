"""Headless Chromium driven over its DevTools protocol, and the site served on 127.0.0.1, for the
browser build's tests. Everything started here is stopped on close, also when a test fails."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websocket  # Debian's python3-websocket

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "web"))
import serve  # noqa: E402


class Site:
    """The site folder served from 127.0.0.1 on a port the system picks."""

    def __init__(self, folder):
        self.server = serve.make_server(folder, "127.0.0.1", 0, quiet=True)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def url(self, query=""):
        return f"http://127.0.0.1:{self.port}/{query}"

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Chromium:
    """One headless Chromium with a fresh profile (kept across reloads, gone on close)."""

    def __init__(self, width=800, height=600, profile=None):
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="train-web-profile-")
        exe = shutil.which("chromium") or shutil.which("chromium-browser")
        if not exe:
            raise RuntimeError("chromium is not installed (bash scripts/setup.sh installs it)")
        args = [exe, "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--remote-debugging-port=0", "--remote-allow-origins=*", f"--user-data-dir={self.profile}",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-first-run", "--disable-quic", "--no-default-browser-check",
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                "--autoplay-policy=no-user-gesture-required", f"--window-size={width},{height}",
                "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium refuses to run as root with its sandbox
        self.log = open(os.path.join(self.profile, "chromium.log"), "w")
        self.proc = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        self.ws = None
        self.next_id = 0
        self.events = []
        try:
            self._connect()
        except Exception:
            self.close()
            raise

    def _connect(self):
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 60
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if self.proc.poll() is not None or time.time() > deadline:
                raise RuntimeError("chromium did not start (see " + self.log.name + ")")
            time.sleep(0.1)
        port = int(open(port_file).read().split()[0])
        for _ in range(100):
            pages = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
            pages = [p for p in pages if p.get("type") == "page"]
            if pages:
                break
            time.sleep(0.1)
        self.ws = websocket.create_connection(pages[0]["webSocketDebuggerUrl"], timeout=120, suppress_origin=True)
        for domain in ("Runtime", "Log", "Page"):
            self.send(domain + ".enable")

    def send(self, method, **params):
        self.next_id += 1
        my = self.next_id
        self.ws.send(json.dumps({"id": my, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == my:
                if "error" in msg:
                    raise RuntimeError(f"{method}: {msg['error']}")
                return msg.get("result", {})
            if "method" in msg:
                self.events.append(msg)

    def evaluate(self, expression):
        r = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError("page script failed: " + json.dumps(r["exceptionDetails"])[:400])
        return r.get("result", {}).get("value")

    def report(self):
        return self.evaluate("window.trainGame ? JSON.parse(JSON.stringify(window.trainGame)) : null") or {}

    def open(self, url, width, height, scale=1, mobile=False, touch=False):
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scale,
                  mobile=mobile)
        self.send("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5 if touch else 1)
        self.events.clear()
        self.send("Page.navigate", url=url)

    def wait_for(self, predicate, seconds, what):
        """Polls the page's report until predicate(report) holds; the report, or an error naming `what`."""
        deadline = time.time() + seconds
        while True:
            r = self.report()
            if r.get("state") == "failed":
                raise AssertionError(f"the page failed while waiting for {what}: {r.get('failure')}\n" +
                                     "\n".join(r.get("lines", [])[-20:]))
            if predicate(r):
                return r
            if time.time() > deadline:
                raise AssertionError(f"timed out after {seconds} s waiting for {what}; the page says: " +
                                     json.dumps({k: r.get(k) for k in ("state", "frames", "exitCode")}) + "\n" +
                                     "\n".join(r.get("lines", [])[-20:]))
            time.sleep(0.25)

    def console_errors(self):
        out = []
        for e in self.events:
            m, p = e["method"], e.get("params", {})
            if m == "Runtime.consoleAPICalled" and p.get("type") == "error":
                out.append(" ".join(str(a.get("value", a.get("description", ""))) for a in p.get("args", [])))
            elif m == "Runtime.exceptionThrown":
                out.append(p.get("exceptionDetails", {}).get("text", "exception") + " " +
                           str(p.get("exceptionDetails", {}).get("exception", {}).get("description", "")))
            elif m == "Log.entryAdded" and p.get("entry", {}).get("level") == "error":
                out.append(p["entry"].get("text", "") + " " + p["entry"].get("url", ""))
        return out

    def console_lines(self):
        out = []
        for e in self.events:
            if e["method"] == "Runtime.consoleAPICalled":
                p = e["params"]
                out.append(p.get("type") + ": " + " ".join(str(a.get("value", "")) for a in p.get("args", [])))
        return out

    def touch(self, kind, points):
        """kind: touchStart, touchMove, touchEnd; points: [(id, x, y)] in CSS pixels (all fingers down)."""
        self.send("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1} for i, x, y in points])

    def screenshot(self, path):
        import base64
        data = self.send("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        return path

    def close(self):
        try:
            if self.ws:
                try:
                    self.ws.send(json.dumps({"id": 0, "method": "Browser.close", "params": {}}))
                except Exception:
                    pass
                self.ws.close()
        finally:
            if self.proc.poll() is None:
                try:
                    self.proc.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(self.proc.pid, 9)
                    self.proc.wait(5)
            else:
                # Its helper processes share its session; none may outlive the test.
                try:
                    os.killpg(self.proc.pid, 9)
                except ProcessLookupError:
                    pass
            self.log.close()
            if self.own_profile:
                shutil.rmtree(self.profile, ignore_errors=True)
