#pragma once
// The application object, created once, offscreen, for the targets that make widgets or decode
// pictures through Qt.
void EnsureQtApplication();
