// What is on screen: where an object is drawn, the texts shown, and the window laid out for.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "platform/motion.h"
#include "platform/widgets.h"
#include "runner/commands.h"

namespace bowlful::runner {

namespace {

using platform::GameObject;

// Where it is drawn, in the canvas points press-at takes.
void locate(Runner& r, const Args& a) {
    platform::Scene& s = r.scene();
    GameObject* o = a[0].find('/') != std::string::npos ? s.findPath(a[0]) : s.root().findInTree(a[0]);
    if (!o) throw RunnerError("no object " + quoted(a[0]) + " in scene " + quoted(s.name()));
    const platform::Vec3 at = platform::drawnPosition(*o);
    r.out() << o->path() << ": " << toText(jreal(std::round(at.x * 10) / 10)) << " " << toText(jreal(std::round(at.y * 10) / 10))
            << (o->activeInHierarchy() ? "" : " (hidden)") << "\n";
}

// As if the player resized the window: the next frame re-lays the screen (a wide one puts the
// bars beside the bowls).
void window(Runner& r, const Args& a) {
    const size_t x = a[0].find('x');
    if (x == std::string::npos)
        throw RunnerError("the window size must be WIDTHxHEIGHT in pixels (like 1920x1080), not " + quoted(a[0]));
    const int w = Runner::toInt(a[0].substr(0, x), "the window width", 16, 8192);
    const int h = Runner::toInt(a[0].substr(x + 1), "the window height", 16, 8192);
    r.harness().engine().setOutputSize({static_cast<float>(w), static_cast<float>(h)});
}

// One text and, with `fitter`, how it sits in its box as drawn on the full canvas.
void printText(Runner& r, const GameObject& o, const platform::Text& t, const TextFitter* fitter) {
    r.out() << o.path() << ": " << quoted(t.text);
    if (fitter) {
        const float k = o.drawnScale();
        const int px = std::max(4, static_cast<int>(std::lround(t.fontSize * k)));
        const int bw = static_cast<int>(o.size.x * k), bh = static_cast<int>(o.size.y * k);
        const TextFit f = fitter->fit(t.text, px, bw, bh);
        r.out() << " " << f.width << "x" << f.height << " in " << bw << "x" << bh << " at " << f.pixelSize << "px, " << f.lines
                << (f.lines == 1 ? " line" : " lines") << (f.fits ? "" : ", too wide");
    }
    r.out() << "\n";
}

// Every text the player can see, with the path of its object, in drawing order.
void printTexts(Runner& r, const GameObject& o, const TextFitter* fitter) {
    if (!o.activeInHierarchy() || platform::drawnOpacity(o) <= 0) return;
    if (const auto* t = o.get<platform::Text>(); t && !t->text.empty()) printText(r, o, *t, fitter);
    for (int i = 0; i < o.childCount(); ++i)
        if (const GameObject* c = o.child(i)) printTexts(r, *c, fitter);
}

// With "fit", measured as the front end draws them: the size of the letters, the box, the font
// size and the lines.
void texts(Runner& r, const Args& a) {
    if (!a.empty() && a[0] != "fit") throw UsageError("texts takes nothing or \"fit\", not " + quoted(a[0]));
    const TextFitter& fitter = r.textFitter();
    const bool fit = !a.empty();
    if (fit && !(fitter.ready && fitter.ready())) throw RunnerError("texts fit: no font to measure with");
    printTexts(r, r.scene().root(), fit ? &fitter : nullptr);
}

constexpr Runner::Row kCommands[] = {
    {"locate", "locate <object path or name>", 1, 1, true, locate},
    {"window", "window <WIDTHxHEIGHT>", 1, 1, false, window},
    {"texts", "texts [fit]", 0, 1, true, texts},
};

}  // namespace

void addScreenCommands(Runner& runner) { runner.addCommands(kCommands); }

}  // namespace bowlful::runner
