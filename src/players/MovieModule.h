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
