#pragma once

// Gives the system back the memory that was freed but is still held by the allocator,
// as after a large picture is let go: the program's size drops back.
void ReturnFreedMemory();
