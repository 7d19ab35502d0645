// The editor's side of VANTRIX.INI: read at start-up, written when the operator quits and saves.
#pragma once
#include "editor/editor.h"

// Reads VANTRIX.INI into ed.INI; a rejected file is logged and deleted, and the defaults stay.
void ReadConfigFile(Editor& ed);
// Writes ed.INI to VANTRIX.INI; ends the editor with reason 33 when the file cannot be made.
void WriteConfigFile(Editor& ed);
