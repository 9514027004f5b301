#pragma once
// Run records built by hand: a message of a kind, in a side's wire code, with any field values.
#include "protocol/Protocol.h"
#include "race/BestRun.h"

namespace racetest {

inline RunRecord runMessage(int32_t frame, uint32_t kind, FieldValues values,
                            NetSide sender = NetSide::Host) {
    RunRecord record;
    record.frame = frame;
    Packet packet;
    packet.begin(record.bytes.data(), static_cast<int32_t>(record.bytes.size()));
    const MessageRow* row = messageRow(kind);
    for (int32_t i = 0; i < MAX_FIELDS; ++i) {
        if (row->fields[i].type == Field::Byte) packet.putByte(static_cast<uint8_t>(values[i]));
        if (row->fields[i].type == Field::Int) packet.putInt(values[i]);
    }
    record.size = static_cast<uint8_t>(packet.finish(wireCode(sender, kind)));
    return record;
}

}  // namespace racetest
