#pragma once
// Where lower subsystems ask something of higher ones, they declare a hooks struct; the shell, which
// sees every subsystem, fills them all here.

void InstallEngineHooks();
