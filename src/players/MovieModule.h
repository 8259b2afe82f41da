#pragma once
// Where movie players come from. The web engine behind the real player is large, so it sits in
// a module of its own ("chitalka-flash") that is loaded only when a window first makes a movie
// player; tests install a factory of their own.

#include "players/MovieBackend.h"

#include <functional>
#include <memory>
#include <string>

class QWidget;

using TMovieFactory =
    std::function<std::unique_ptr<TMovieBackend>(QWidget* parent, std::string& error)>;

// A player inside parent, or none with error set (Windows-1251) when the module or its emulator
// cannot be loaded.
std::unique_ptr<TMovieBackend> CreateMovieBackend(QWidget* parent, std::string& error);

// Starts a player for a window that is about to be built with a "flash" object, so that the web
// engine starts up while the rest of the window is built; the first player the window asks for
// (CreateMovieBackend with a parent inside it) is this one. Dropped with the window if no object
// takes it. Does nothing while one waits already; a failure is left for the object to report.
void PrestartMovieBackend(QWidget* window);

// Replaces the module (nullptr restores it).
void SetMovieFactory(TMovieFactory factory);
// The folder holding the module and its "flash" assets when it is not the program's own (test
// programs run from their own folders). Takes effect before the module's first use.
void SetMovieModuleFolder(const std::string& hostFolder);

// The module's entry point: a player whose web page and emulator come from assetsDir (a UTF-8
// host path). Returns nullptr with error (UTF-8, up to errorSize bytes) on failure.
extern "C" {
using TCreateMovieBackendFn = TMovieBackend* (*)(QWidget* parent, const char* assetsDir,
                                                 char* error, int errorSize);
}
inline constexpr const char* kMovieModuleEntry = "ChitalkaCreateMovieBackend";
