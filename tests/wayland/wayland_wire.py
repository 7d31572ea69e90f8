"""The Wayland wire format as the tests' own clients and compositors read
it: each message a header of the sender's object id and a word holding its
size (high 16 bits, header included) and opcode (low 16 bits), then its
arguments."""

import struct


def split_messages(buffer):
    """The whole messages at the start of buffer, as (object id, opcode,
    arguments), and the rest of it, a message not yet whole (or bytes that
    are none: a size below the header's)."""
    messages = []
    while len(buffer) >= 8:
        object_id, word = struct.unpack_from("=II", buffer)
        size = word >> 16
        if size < 8 or len(buffer) < size:
            break
        messages.append((object_id, word & 0xFFFF, buffer[8:size]))
        buffer = buffer[size:]
    return messages, buffer
