// Built only by the layering tests, which pass when this does not compile: REFUSED_HEADER names
// a header of a part that the library linked here may not use.
#include REFUSED_HEADER
