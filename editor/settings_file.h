// The editor's side of VANTRIX.INI: read at start-up, written when the operator quits and saves.
#pragma once
#include "editor/editor.h"

// Reads VANTRIX.INI into ed.INI; a rejected file is logged and deleted, and the defaults stay.
void ReadConfigFile(Editor& ed);
// Writes ed.INI to VANTRIX.INI; when the file cannot be made, the editor ends (reason 33, thrown as
// its Ending).
void WriteConfigFile(Editor& ed);
