#pragma once
// A player takes over a track bar's mouse press and release: while the reader holds the bar the
// player stops following it, and the release is where playing goes on.

#include <functional>

class QObject;
class QSlider;

// Calls pressed on a left-button press on the bar (the handle or the groove) and released on its
// release. A press on the groove first puts the handle where the bar was pressed, so that a
// click seeks to the place clicked rather than a page step on. The hook lives as long as owner
// and the bar; a second hook on the bar replaces the first one of the same owner.
void HookTrackBar(QSlider* bar, QObject* owner, std::function<void()> pressed,
                  std::function<void()> released);
// Takes owner's hook off the bar, if it has one.
void UnhookTrackBar(QSlider* bar, QObject* owner);
