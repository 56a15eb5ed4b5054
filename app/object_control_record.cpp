/*
 * Fills one object-control record and returns it by value; bytes not assigned here, the request id
 * among them, stay zero.
 */
#include "object_control_record.h"

#include <cstring>

IS_OCO make_object_control_record(std::uint8_t action, std::uint8_t index, std::uint8_t identifier,
                                  std::uint8_t data) {
    IS_OCO oco;
    std::memset(&oco, 0, sizeof oco);
    oco.Size = sizeof oco;
    oco.Type = TYPE_OCO;
    oco.OCOAction = action;
    oco.Index = index;
    oco.Identifier = identifier;
    oco.Data = data;
    return oco;
}
