kovra_fuzzer(text_format ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_text_format.cpp LIBS kovra_textfile)
