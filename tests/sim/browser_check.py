#!/usr/bin/env python3
"""Opens report pages in headless Chromium and fails on what a reader would
see as broken: a console error or an uncaught exception, a plot that is
missing or drawn empty (inline SVG or <img>), a page wider than a laptop
screen (1366 px) with every <details> opened, a page without its glossary,
legend entries or action labels of a plot that overlap one another, or a
record table that shows the values its previous write already held instead
of folding them away.

    browser_check.py PAGE.html [PAGE.html ...]

Chromium is found on PATH (chromium, chromium-browser) or in $CHROMIUM. It
is driven over the DevTools protocol on a pipe (--remote-debugging-pipe):
no port, no network, python3's standard library only.
"""
import fcntl
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

LAPTOP_WIDTH = 1366
TIMEOUT_S = 60

# Before anything is opened: the rows of record tables a reader sees at
# once that hold what the record's previous write held (not marked as
# changed, outside the folded <details class="unchanged">).
FOLDED = r"""
(() => {
  let shown = 0;
  document.querySelectorAll('table.fields').forEach(t => {
    const head = t.previousElementSibling;
    if (!head || head.tagName !== 'H3' || /first write|decoded/.test(head.textContent)) return;
    if (t.closest('details.unchanged')) return;
    shown += t.querySelectorAll('tr:not(.changed)').length;
  });
  return shown;
})()
"""

# What the page reports about itself once loaded, every <details> opened.
MEASURE = r"""
(() => {
  document.querySelectorAll('details').forEach(d => { d.open = true; });
  const size = e => { const r = e.getBoundingClientRect(); return [Math.round(r.width), Math.round(r.height)]; };
  return JSON.stringify({
    width: Math.max(document.documentElement.scrollWidth, document.body.scrollWidth),
    viewport: document.documentElement.clientWidth,
    svgs: [...document.querySelectorAll('body svg')].filter(s => !s.parentElement.closest('svg')).map(s => ({
      size: size(s), drawn: s.querySelectorAll('path,polyline,line,circle,rect').length })),
    images: [...document.images].map(i => ({ src: i.getAttribute('src'), complete: i.complete,
      natural: [i.naturalWidth, i.naturalHeight], size: size(i) })),
    title: document.title,
    glossary: document.querySelectorAll('details.legend dl dt').length,
    // Every host action (a dashed line down through each panel) labelled
    // or listed in words.
    unlabelled: [...document.querySelectorAll('body svg')].map(s => {
      const panels = s.querySelectorAll('text.head').length;
      const actions = panels ? s.querySelectorAll('line.host-action').length / panels : 0;
      const listed = [...s.querySelectorAll('text.action.listed')]
        .map(t => t.textContent.split(': ').slice(1).join(': ').split('; ').length).reduce((a, b) => a + b, 0);
      return actions - s.querySelectorAll('text.action:not(.listed)').length - listed;
    }).filter(n => n !== 0),
    // Timelines (panels under headings) without legend entries.
    unkeyed: [...document.querySelectorAll('body svg')].filter(s =>
      s.querySelector('line.host-action, text.head') && s.querySelector('rect.startup') &&
      s.querySelectorAll('g.key').length < 4).length,
    // The legend's entries; the action labels and the panels' headings.
    overlaps: [...document.querySelectorAll('body svg')].flatMap(s => ['g.key', 'text.action, text.head'].flatMap(sel => {
      const boxes = [...s.querySelectorAll(sel)].map(e => [e.getBoundingClientRect(), e.textContent]);
      const found = [];
      for (let i = 0; i < boxes.length; ++i)
        for (let j = i + 1; j < boxes.length; ++j) {
          const [a, ta] = boxes[i], [b, tb] = boxes[j];
          const w = Math.min(a.right, b.right) - Math.max(a.left, b.left);
          const h = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
          if (w > 0.5 && h > 0.5) found.push(ta + ' / ' + tb);
        }
      return found;
    })),
  });
})()
"""


def chromium():
    for name in (os.environ.get("CHROMIUM"), "chromium", "chromium-browser"):
        if name and shutil.which(name):
            return shutil.which(name)
    sys.exit("browser_check: no chromium on PATH (apt-get install chromium) and $CHROMIUM not set")


class Browser:
    def __init__(self, profile):
        to_chrome_r, self.to_chrome = os.pipe()
        self.from_chrome, from_chrome_w = os.pipe()
        args = [chromium(), "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-quic", "--user-data-dir=" + profile,
                "--remote-debugging-pipe", "--window-size=%d,900" % LAPTOP_WIDTH, "about:blank"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium will not start as root without it

        # Chromium reads commands on fd 3 and answers on fd 4. The pipes are
        # close-on-exec; their copies at 3 and 4 are not, and no other
        # descriptor reaches Chromium (close_fds would close 3 and 4 too).
        def pipes_at_3_and_4():
            # Out of the way first, in case a pipe end already sits at 3 or 4
            # (where dup2 onto itself would leave it close-on-exec).
            reading, writing = (fcntl.fcntl(fd, fcntl.F_DUPFD, 10) for fd in (to_chrome_r, from_chrome_w))
            os.dup2(reading, 3)
            os.dup2(writing, 4)

        self.proc = subprocess.Popen(args, close_fds=False, preexec_fn=pipes_at_3_and_4,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self.next_id = 0
        self.buffer = b""
        self.events = []

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_chrome, json.dumps(message).encode() + b"\0")
        return self.wait(lambda m: m.get("id") == self.next_id)

    def wait(self, wanted):
        deadline = time.monotonic() + TIMEOUT_S
        while True:
            for i, m in enumerate(self.events):
                if wanted(m):
                    return self.events.pop(i)
            if time.monotonic() > deadline:
                raise TimeoutError("no answer from chromium")
            chunk = os.read(self.from_chrome, 1 << 20)
            if not chunk:
                raise EOFError("chromium closed the pipe")
            self.buffer += chunk
            while b"\0" in self.buffer:
                raw, self.buffer = self.buffer.split(b"\0", 1)
                self.events.append(json.loads(raw))

    def close(self):
        try:
            self.send("Browser.close")
        except (OSError, EOFError, TimeoutError):
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def console_errors(events):
    errors = []
    for m in events:
        p = m.get("params", {})
        if m.get("method") == "Runtime.exceptionThrown":
            errors.append("exception: " + p["exceptionDetails"].get("text", ""))
        elif m.get("method") == "Runtime.consoleAPICalled" and p.get("type") == "error":
            errors.append("console.error: " + " ".join(str(a.get("value", "")) for a in p.get("args", [])))
        elif m.get("method") == "Log.entryAdded" and p["entry"].get("level") == "error":
            errors.append("%s: %s %s" % (p["entry"].get("source"), p["entry"].get("text"), p["entry"].get("url", "")))
    return errors


def check(browser, page):
    target = browser.send("Target.createTarget", {"url": "about:blank"})["result"]["targetId"]
    session = browser.send("Target.attachToTarget", {"targetId": target, "flatten": True})["result"]["sessionId"]
    for domain in ("Page", "Runtime", "Log"):
        browser.send(domain + ".enable", session=session)
    browser.send("Page.navigate", {"url": "file://" + os.path.abspath(page)}, session=session)
    browser.wait(lambda m: m.get("method") == "Page.loadEventFired" and m.get("sessionId") == session)
    unfolded = browser.send("Runtime.evaluate", {"expression": FOLDED, "returnByValue": True},
                            session=session)["result"]["result"]["value"]
    answer = browser.send("Runtime.evaluate", {"expression": MEASURE, "returnByValue": True}, session=session)
    facts = json.loads(answer["result"]["result"]["value"])
    troubles = console_errors([m for m in browser.events if m.get("sessionId") == session])
    if facts["glossary"] < 3:
        troubles.append("no glossary of the page's words (details.legend)")
    for overlap in facts["overlaps"]:
        troubles.append("words of a plot overlap: " + overlap)
    if facts["unkeyed"]:
        troubles.append("%d timelines without their legend entries (g.key)" % facts["unkeyed"])
    for missing in facts["unlabelled"]:
        troubles.append("%d of a plot's host actions neither labelled nor listed" % missing)
    if unfolded:
        troubles.append("%d unchanged values of records shown unfolded" % unfolded)
    if facts["width"] > facts["viewport"]:
        troubles.append("page is %d px wide, more than a %d px laptop screen shows (%d px)" % (
            facts["width"], LAPTOP_WIDTH, facts["viewport"]))
    plots = facts["svgs"] + facts["images"]
    if not plots:
        troubles.append("no plot on the page")
    for i, svg in enumerate(facts["svgs"]):
        if min(svg["size"]) < 50 or svg["drawn"] < 10:
            troubles.append("inline plot %d is missing or empty: %s" % (i + 1, svg))
    for image in facts["images"]:
        if not image["complete"] or min(image["natural"]) == 0 or min(image["size"]) < 50:
            troubles.append("image %s did not load or is not shown: %s" % (image["src"], image))
    browser.send("Target.closeTarget", {"targetId": target})
    browser.events = [m for m in browser.events if m.get("sessionId") != session]
    print("browser_check: %s: %s, %d px wide, %d inline plots, %d images%s" % (
        page, facts["title"], facts["width"], len(facts["svgs"]), len(facts["images"]),
        "" if not troubles else ": " + "; ".join(troubles)))
    return not troubles


def main(pages):
    if not pages:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory(prefix="browser-check-") as profile:
        browser = Browser(profile)
        try:
            good = [check(browser, page) for page in pages]
        finally:
            browser.close()
    print("browser_check: %d of %d pages fine" % (sum(good), len(good)))
    return 0 if all(good) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
