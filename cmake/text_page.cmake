# cmake -DIN=FILE -DOUT=FILE -P text_page.cmake: an HTML page that shows the
# text file IN as it is (preformatted, '&', '<' and '>' escaped).
file(READ ${IN} text)
string(REPLACE "&" "&amp;" text "${text}")
string(REPLACE "<" "&lt;" text "${text}")
string(REPLACE ">" "&gt;" text "${text}")
get_filename_component(title ${IN} NAME)
file(WRITE ${OUT} "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Vistrelle on Windows</title></head>\n<body><pre>\n${text}</pre></body></html>\n")
