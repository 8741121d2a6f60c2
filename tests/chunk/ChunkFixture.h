// Chunk fixture text: a line "@<id>" (hex or decimal, optionally followed by
// " unreadable") starts a chunk; every other non-empty line is one of its texts.
// Lines before the first "@" line are ignored.
#pragma once

#include "LogicProcessor/Results/ChunkDataParser.h"

#include <cstdlib>
#include <string>
#include <vector>

inline std::vector<ChunkParse::SChunk> parseChunkFixture(const std::string& text)
{
    std::vector<ChunkParse::SChunk> chunks;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        pos = end + 1;
        if (line.empty())
            continue;
        if (line[0] == '@') {
            ChunkParse::SChunk chunk;
            chunk.id = static_cast<uint32_t>(std::strtoul(line.c_str() + 1, nullptr, 0));
            chunk.readable = line.find(" unreadable") == std::string::npos;
            chunks.push_back(chunk);
        } else if (!chunks.empty()) {
            chunks.back().texts.push_back(line);
        }
    }
    return chunks;
}
