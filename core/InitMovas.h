// Process-wide start-up: the named engine mutex and OLE.
#pragma once

void InitMovas();
// processExit: the process is ending, so other DLLs may already be gone.
void DoneMovas(bool processExit);
void CreateEngineMutex();
void CloseEngineMutex();
