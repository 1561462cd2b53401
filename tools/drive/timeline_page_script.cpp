// The page's script: it draws the story the page carries as JSON (see
// timeline_page.cpp) into the page's SVG, and zooms, pans and shows a
// mark's record on hover. Everything runs in the page; it loads nothing.
#include "timeline_page.h"

namespace zel::drive {

// Times become axis places u: a gap above six hours shrinks to BREAK_U, twenty minutes, so records
// at 0 h and 10 h get a u of 0 and 20 min. uOf finds by halving the last segment starting at or
// before t, which needs segs in time order. Pan and zoom change only `view`, and later() folds a
// burst of events into one render per animation frame. zoom keeps the place under the pointer
// still and the width between 1 ms and four spans. The pointer itself is const, so the header's
// extern is what gives it external linkage.
const char* const kTimelineScript = R"js(
(function () {
  "use strict";
  var started = performance.now();
  var D = JSON.parse(document.getElementById("zel-data").textContent);
  var NS = "http://www.w3.org/2000/svg";
  var svg = document.getElementById("zel-svg");
  var tip = document.getElementById("zel-tip");
  var GUTTER = 118, AXIS = 44, LANE = 30, CLOCK = 64, BREAK = 6 * 3600e3, BREAK_U = 20 * 60e3;
  var marks = D.marks, counts = D.counts;

  // The axis is the handset's time of day, with every gap of more than six
  // hours between two records (a user's or the network's jump of years, a
  // long advance) drawn as a short break, so that a run stays readable.
  var times = marks.map(function (m) { return m[2]; }).concat(counts.filter(function (_, i) { return i % 2 === 0; }));
  times.sort(function (a, b) { return a - b; });
  var segs = []; // {t: first time, u: its axis place, end: last time}
  times.forEach(function (t) {
    var s = segs[segs.length - 1];
    if (!s) segs.push({ t: t, u: 0, end: t });
    else if (t - s.end > BREAK) segs.push({ t: t, u: s.u + (s.end - s.t) + BREAK_U, end: t, gap: t - s.end });
    else s.end = t;
  });
  if (!segs.length) segs.push({ t: 0, u: 0, end: 0 });
  function uOf(t) {
    var lo = 0, hi = segs.length - 1;
    while (lo < hi) { var mid = (lo + hi + 1) >> 1; if (segs[mid].t <= t) lo = mid; else hi = mid - 1; }
    return segs[lo].u + (t - segs[lo].t);
  }
  var last = segs[segs.length - 1];
  var span = Math.max(last.u + (last.end - last.t), 1);
  function whole() { return { a: -span * 0.03, b: span * 1.15 }; }
  var view = whole();

  function el(name, attrs, parent) {
    var e = document.createElementNS(NS, name);
    for (var k in attrs) e.setAttribute(k, attrs[k]);
    if (parent) parent.appendChild(e);
    return e;
  }
  var laneTop = {}, y = AXIS;
  D.lanes.forEach(function (l) { laneTop[l[0]] = y; y += l[0] === "clock" ? CLOCK : LANE; });
  var height = y + 8;
  svg.setAttribute("height", height);
  var width = 0;
  function xOf(u) { return GUTTER + (u - view.a) / (view.b - view.a) * (width - GUTTER - 10); }

  var bg = el("g", {}, svg), axis = el("g", { "class": "axis" }, svg);
  D.lanes.forEach(function (l, i) {
    var top = laneTop[l[0]], h = l[0] === "clock" ? CLOCK : LANE;
    el("rect", { x: 0, y: top, width: "100%", height: h, "class": i % 2 ? "lane odd" : "lane" }, bg);
    var t = el("text", { x: 6, y: top + 19, "class": "lane-name" }, bg);
    t.textContent = l[1];
  });
  var clip = el("clipPath", { id: "zel-clip" }, el("defs", {}, svg));
  var clipRect = el("rect", { x: GUTTER, y: 0, width: 10, height: height }, clip);
  var plot = el("g", { "clip-path": "url(#zel-clip)" }, svg);
  var breaks = el("g", { "class": "breaks" }, plot);
  var countLine = el("polyline", { "class": "count", fill: "none" }, plot);
  var layer = el("g", { id: "zel-marks" }, plot);

  var shapes = [];
  marks.forEach(function (m, i) {
    var lane = m[0], kind = m[1], top = laneTop[lane];
    if (top === undefined) return;
    var g = el("g", { "class": "mark " + lane + " " + kind, "data-lane": lane, "data-kind": kind,
      "data-t": D.t0 + m[2], "data-count": m[3], "data-i": i }, layer);
    if (m[7] !== null) g.setAttribute("data-jump", m[7]);
    var cy = lane === "clock" ? top + CLOCK - 12 : top + LANE / 2 + 3;
    if (kind === "advance") el("line", { x1: 0, x2: 0, y1: cy - 6, y2: cy + 6 }, g);
    else if (kind === "wrap") el("path", { d: "M-6 " + (cy + 6) + "L0 " + (cy - 6) + "L6 " + (cy + 6) + "Z" }, g);
    else if (kind === "set" || kind === "pair") el("path", { d: "M0 " + (cy - 6) + "L6 " + cy + "L0 " + (cy + 6) + "L-6 " + cy + "Z" }, g);
    else el("circle", { cx: 0, cy: cy, r: 4 }, g);
    var label = null;
    if (kind !== "advance") {
      label = el("text", { x: 7, y: cy - 5, "class": "label" }, g);
      label.textContent = m[4];
    }
    shapes.push({ g: g, u: uOf(m[2]), label: label, lane: lane });
  });
  var countTop = laneTop.clock;
  var countPts = [];
  for (var i = 0; i < counts.length; i += 2) countPts.push([uOf(counts[i]), counts[i + 1]]);
  countPts.sort(function (a, b) { return a[0] - b[0]; });

  var STEPS = [1, 2, 5, 10, 20, 50, 100, 200, 500, 1e3, 2e3, 5e3, 10e3, 15e3, 30e3, 60e3, 120e3, 300e3,
    600e3, 900e3, 1800e3, 3600e3, 7200e3, 10800e3, 21600e3, 43200e3, 86400e3, 172800e3, 604800e3];
  function stamp(t, step) {
    var s = new Date(t).toISOString();
    if (step >= 86400e3) return s.slice(0, 10);
    if (step >= 60e3) return s.slice(5, 16).replace("T", " ");
    if (step >= 1e3) return s.slice(11, 19);
    return s.slice(11, 23);
  }
  function span_text(ms) {
    var d = ms / 86400e3;
    if (d >= 365) return (d / 365.25).toFixed(1) + " y";
    if (d >= 1) return d.toFixed(1) + " d";
    return (ms / 3600e3).toFixed(1) + " h";
  }
  function render() {
    width = svg.clientWidth || svg.parentNode.clientWidth || 1200;
    clipRect.setAttribute("width", Math.max(width - GUTTER - 4, 1));
    while (axis.firstChild) axis.removeChild(axis.firstChild);
    while (breaks.firstChild) breaks.removeChild(breaks.firstChild);
    var per = (view.b - view.a) / Math.max(width - GUTTER, 1);
    var step = STEPS[STEPS.length - 1];
    for (var s = 0; s < STEPS.length; ++s) if (STEPS[s] / per >= 110) { step = STEPS[s]; break; }
    var lastSeg = -1e9, lastBreak = -1e9;
    segs.forEach(function (g) {
      var ua = Math.max(view.a, g.u), ub = Math.min(view.b, g.u + (g.end - g.t));
      if (g.gap) {
        var bx = xOf(g.u - BREAK_U / 2);
        if (bx > GUTTER && bx < width && bx - lastBreak > 50) {
          lastBreak = bx;
          el("path", { d: "M" + (bx - 3) + " " + AXIS + "l6 8l-6 8l6 8", "class": "break" }, breaks);
          el("rect", { x: bx - 2, y: AXIS, width: 4, height: height - AXIS, "class": "break-band" }, breaks);
          var bt = el("text", { x: bx + 4, y: height - 4, "class": "break-text" }, breaks);
          bt.textContent = "+" + span_text(g.gap);
        }
      }
      var sx = xOf(g.u);
      if (sx >= GUTTER - 2 && sx < width && sx - lastSeg > 150) {
        lastSeg = sx;
        var st = el("text", { x: sx + 3, y: 14, "class": "seg-text" }, axis);
        st.textContent = new Date(D.t0 + g.t).toISOString().slice(0, 19).replace("T", " ");
      }
      if (ua > ub) return;
      var ta = D.t0 + g.t + (ua - g.u), tb = D.t0 + g.t + (ub - g.u);
      for (var t = Math.ceil(ta / step) * step; t <= tb; t += step) {
        var x = xOf(g.u + (t - D.t0 - g.t));
        el("line", { x1: x, x2: x, y1: AXIS - 6, y2: height, "class": "tick" }, axis);
        var tx = el("text", { x: x + 3, y: AXIS - 10, "class": "tick-text" }, axis);
        tx.textContent = stamp(t, step);
      }
    });
    var lastLabel = {};
    shapes.forEach(function (s) {
      var x = xOf(s.u);
      s.g.setAttribute("transform", "translate(" + x.toFixed(1) + ",0)");
      if (s.label) {
        var show = x >= GUTTER - 2 && x <= width && !(x - (lastLabel[s.lane] || -1e9) < 90);
        s.label.style.display = show ? "" : "none";
        if (show) lastLabel[s.lane] = x;
      }
    });
    var pts = [], h = CLOCK - 26;
    countPts.forEach(function (p, i) {
      var x = xOf(p[0]), cy = countTop + 6 + h - p[1] / 4294967296 * h;
      if (i > 0) pts.push(x.toFixed(1) + "," + pts[pts.length - 1].split(",")[1]);
      pts.push(x.toFixed(1) + "," + cy.toFixed(1));
    });
    countLine.setAttribute("points", pts.join(" "));
  }
  var pending = false;
  function later() { if (!pending) { pending = true; requestAnimationFrame(function () { pending = false; render(); }); } }
  function zoom(f, at) {
    var u = view.a + (at - GUTTER) / Math.max(width - GUTTER - 10, 1) * (view.b - view.a);
    var w = Math.min(Math.max((view.b - view.a) * f, 1), span * 4);
    var k = (u - view.a) / (view.b - view.a);
    view.a = u - k * w; view.b = view.a + w; later();
  }
  svg.addEventListener("wheel", function (e) {
    e.preventDefault();
    zoom(Math.pow(1.0015, e.deltaY), e.offsetX);
  }, { passive: false });
  var drag = null;
  svg.addEventListener("mousedown", function (e) { drag = { x: e.clientX, a: view.a, b: view.b }; });
  window.addEventListener("mouseup", function () { drag = null; });
  window.addEventListener("mousemove", function (e) {
    if (!drag) return;
    var d = (e.clientX - drag.x) / Math.max(width - GUTTER - 10, 1) * (drag.b - drag.a);
    view.a = drag.a - d; view.b = drag.b - d; later();
  });
  document.getElementById("zel-in").onclick = function () { zoom(0.5, (width + GUTTER) / 2); };
  document.getElementById("zel-out").onclick = function () { zoom(2, (width + GUTTER) / 2); };
  document.getElementById("zel-all").onclick = function () { view = whole(); later(); };
  window.addEventListener("keydown", function (e) {
    if (e.key === "+" || e.key === "=") zoom(0.5, (width + GUTTER) / 2);
    else if (e.key === "-") zoom(2, (width + GUTTER) / 2);
    else if (e.key === "0") { view = whole(); later(); }
    else if (e.key === "ArrowLeft" || e.key === "ArrowRight") {
      var d = (view.b - view.a) * (e.key === "ArrowLeft" ? -0.2 : 0.2); view.a += d; view.b += d; later();
    }
  });
  window.addEventListener("resize", later);
  layer.addEventListener("mouseover", function (e) {
    var g = e.target.closest ? e.target.closest("g.mark") : null;
    if (!g) return;
    var m = marks[+g.getAttribute("data-i")];
    tip.textContent = new Date(D.t0 + m[2]).toISOString() + "  count 0x" +
      ("0000000" + m[3].toString(16)).slice(-8) + "  (host " + m[6] + ")\n" + m[5];
    tip.style.display = "block";
  });
  layer.addEventListener("mousemove", function (e) {
    tip.style.left = Math.min(e.pageX + 12, document.body.clientWidth - 420) + "px";
    tip.style.top = (e.pageY + 14) + "px";
  });
  layer.addEventListener("mouseout", function () { tip.style.display = "none"; });
  render();
  var took = performance.now() - started;
  document.body.setAttribute("data-render-ms", took.toFixed(1));
  document.body.setAttribute("data-rendered-at-ms", performance.now().toFixed(1));
  document.getElementById("zel-render").textContent = "drawn in " + took.toFixed(0) + " ms";
})();
)js";

} // namespace zel::drive
