kovra_fuzzer(organiser_list ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_organiser_list.cpp LIBS kovra_lists)
