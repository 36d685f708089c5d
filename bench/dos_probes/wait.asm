; Mode 13h with a picture, then nothing until a key.
%include "common.inc"
start:  call picture
        xor ah, ah
        int 16h
        jmp finish
