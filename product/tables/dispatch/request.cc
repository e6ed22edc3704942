// The record-layer call of a request.
#include "product/tables/dispatch/request.h"

namespace dispatch {

int16_t run_layer(const Request& r, LayerCall call, unsigned file) {
  int32_t status = call(r.owner, r.caption(), r.message(), &r.block(), r.function_no, static_cast<int16_t>(file),
                        static_cast<int8_t>(r.key_no));
  return set_status(r, status);
}

}  // namespace dispatch
