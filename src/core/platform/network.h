#pragma once

// A socket for a connection of ours that the programs we start do not inherit; -1
// when none could be made.
int OpenUninheritedSocket(int family, int type, int protocol);
