// The web player tlbtool html puts in its pages, as the build made it:
// tlb.wasm, tlb-player.js and the page around them (web/page.html). The
// definitions are a source the build generates from web/ (web/embed.cmake).
#pragma once
#include <cstdint>
#include <span>

std::span<const uint8_t> web_reader_wasm();    // tlb.wasm
std::span<const uint8_t> web_player_module();  // tlb-player.js
std::span<const uint8_t> web_page_template();  // web/page.html, its fields in double braces
