; The fast loader's computer part (fast_loader_drive.asm has the protocol):
; fast_load loads the program whose first block is at tracks,X/sectors,X
; to the address in its first two bytes, with interrupts off and the screen
; blank (no bad lines: the reads are timed to the cycle). Returns with the
; carry set, nothing started in the drive any more, when the device does not
; take the drive part or answers nothing within about five seconds (not a
; 1541), or when a block cannot be read; the KERNAL's LOAD then does it.
;
; Included by slideshow_viewer.asm.

open            = $ffc0
close           = $ffc3
chkout          = $ffc9
clrchn          = $ffcc
chrout          = $ffd2
clall           = $ffe7
port            = $dd00         ; bit 4 CLK out, bit 6 CLK in, bit 7 DATA in
lines_released  = $03           ; the VIC-II's first bank, no line pulled
pull_clk        = $13
pointer         = $fb           ; where the next byte goes
chunk_size      = 32            ; bytes a M-W command writes

fast_load
        lda tracks,x
        bne +
        sec                     ; no block known
        rts
+       sta drive_image + (drive_track - drive_code)
        lda sectors,x
        sta drive_image + (drive_sector - drive_code)
        lda #0                  ; the command channel, no command
        jsr open_commands
        bcs fast_failed
        lda #0
        sta uploaded
upload
        ldx #15
        jsr chkout
        bcs fast_failed
        ldx #0
-       lda memory_write,x      ; "M-W", address, length
        jsr chrout
        inx
        cpx #3
        bne -
        lda uploaded            ; the drive part starts a page: this
        jsr chrout              ; is its low byte
        lda #>drive_code
        jsr chrout
        lda #chunk_size
        jsr chrout
        ldx uploaded
-       lda drive_image,x
        jsr chrout
        inx
        txa
        and #chunk_size - 1
        bne -
        stx uploaded
        jsr clrchn              ; the command goes
        lda uploaded
        beq +                   ; a whole page
        cmp #drive_code_end - drive_code
        bcc upload
+
        lda #15
        jsr close
        lda #5                  ; M-E: the drive part runs; the file is
        jsr open_commands       ; forgotten, not closed, as the drive no
        jsr clall               ; longer listens
        sei
        lda #lines_released
        sta port
        ldx #0                  ; about five seconds for the first answer
        ldy #0                  ; (the drive's motor may have to start)
        lda #7                  ; rounds of 0.72 s
        sta block_left
-       bit port                ; DATA low: a byte is ready
        bpl receive
        dex
        bne -
        dey
        bne -
        dec block_left
        bne -
        sec
        rts
fast_failed
        lda #15
        jsr close
        jsr clall
        sec
        rts

receive
        lda #2                  ; the load address first
        sta address_bytes
next_block
        jsr get_byte
        beq fast_done           ; the end
        cmp #$ff
        beq fast_read_error
        sta block_left
-       jsr get_byte
        ldy address_bytes
        beq store
        dey
        sty address_bytes
        beq +
        sta pointer
        jmp stored
+       sta pointer+1
        jmp stored
store   sta (pointer),y
        inc pointer
        bne stored
        inc pointer+1
stored  dec block_left
        bne -
        jmp next_block
fast_done
        clc
        rts
fast_read_error
        sec
        rts

; A byte from the drive into A (flags set by it). The cycle of the CLK
; store is 0; the port is read in cycles 21, 37, 53 and 69, each pair
; going in at the top as the ones before move down (the port's other bits
; read as lines_released each time: their mark is taken out at the end).
get_byte
-       bit port                ; DATA low: ready
        bmi -
        lda #pull_clk
        sta port                ; 0
        lda #lines_released
        nop
        nop
        sta port                ; 10
        nop
        nop
        bit $ea
        lda port                ; 21
        lsr a
        lsr a
        nop
        nop
        nop
        nop
        eor port                ; 37
        lsr a
        lsr a
        nop
        nop
        nop
        nop
        eor port                ; 53
        lsr a
        lsr a
        nop
        nop
        nop
        nop
        eor port                ; 69
        eor #lines_released ^ (lines_released >> 2) ^ (lines_released >> 4) ^ (lines_released >> 6)
        rts

; Opens the command channel (15) of the device, sending the first A bytes
; of memory_execute as a command.
open_commands
        ldx #<memory_execute
        ldy #>memory_execute
        jsr setnam
        lda #15
        ldx the_device
        ldy #15
        jsr setlfs
        jmp open

memory_write    .text "M-W"
        .cerror drive_code_end - drive_code > $100, "the drive part must fit in a page"
        .cerror (drive_code & $ff) != 0, "the drive part must start a page"
memory_execute  .text "M-E"
                .word drive_code
uploaded        .byte 0
address_bytes   .byte 0
block_left      .byte 0

drive_image
        .logical $0300
        .include "fast_loader_drive.asm"
        .endlogical
