#pragma once

// The words both backends give for a Winsock error a player can meet (address in use, refused,
// unreachable, timed out, reset, no route and their kin); null for any other code.
const char* playerSocketErrorWords(int code);
