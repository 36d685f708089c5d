; Fades the picture in and out until a key: 52 steps each way, each step
; one BIOS write of all 256 DAC entries (int 10h, 1012h) and an 8 ms wait
; (int 15h, 86h), as the loaders fade.
%include "common.inc"
start:  call picture
        call make_target
.cycle: xor bl, bl
.in:    call step
        jnz .done
        inc bl
        cmp bl, 52
        jb .in
        mov bl, 51
.out:   call step
        jnz .done
        dec bl
        jns .out
        jmp .cycle
.done:  jmp finish

; One step at bl / 51; ZF clear when a key came.
step:   push bx
        mov bh, 51
        call scale
        push ds
        pop es
        mov dx, scaled
        xor bx, bx
        mov cx, 256
        mov ax, 1012h
        int 10h
        mov ah, 86h
        xor cx, cx
        mov dx, 8000            ; microseconds
        int 15h
        pop bx
        call key_waiting
        ret
