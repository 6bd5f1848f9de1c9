; The fast loader's drive part, for the 1541 and compatibles (a 6502 at
; 1 MHz, serial port at $1800). The slideshow (slideshow_viewer.asm) writes
; it into drive memory at $0300 with M-W, sets the file's first track and
; sector in it, and starts it with M-E. It reads the file's blocks with the
; DOS's job queue (buffer 3, $0600) and sends, for each block, the number of
; its data bytes, then the bytes; a 0 ends the file, $FF tells a read error.
;
; A byte goes as four bit pairs on CLK and DATA, the lowest pair first,
; each line low for a 0 bit. The drive pulls DATA low when it has a byte
; ready and waits for the computer to pull CLK low for a moment; from the
; cycle it sees that, the pairs follow 10, 26, 42 and 58 cycles later, each
; held 16 cycles, and the lines are released at 74. The computer reads each
; pair in the middle of its 16 cycles: its own polling is not in the count,
; the drive's 7-cycle wait is, and the 1-2 % that PAL and NTSC computers'
; clocks differ from the drive's 1 MHz moves the last pair less than 2
; cycles.
;
; Included by slideshow_viewer.asm inside a .logical block.

drive_port      = $1800         ; bit 1 DATA out, bit 3 CLK out, bit 2 CLK in
drive_job       = $03           ; buffer 3's job: $80 reads
drive_block     = $0c           ; buffer 3's track and sector
drive_buffer    = $0600

drive_code
        lda #0                  ; lines released
        sta drive_port
        tax                     ; the tables: for each byte, its pairs 0
-       txa                     ; and 1 (the second four bits higher),
        and #3                  ; and its pairs 2 and 3
        tay
        lda drive_pairs,y
        sta drive_low,x
        txa
        lsr a
        lsr a
        lsr a
        lsr a
        and #3
        tay
        lda drive_pairs,y
        sta drive_high,x
        txa
        lsr a
        lsr a
        and #3
        tay
        lda drive_pairs,y
        asl a
        asl a
        asl a
        asl a
        ora drive_low,x
        sta drive_low,x
        txa
        lsr a
        lsr a
        lsr a
        lsr a
        lsr a
        lsr a
        tay
        lda drive_pairs,y
        asl a
        asl a
        asl a
        asl a
        ora drive_high,x
        sta drive_high,x
        inx
        bne -
drive_next_block
        lda drive_track
        sta drive_block
        lda drive_sector
        sta drive_block+1
        lda #$80
        sta drive_job
        cli                     ; the DOS runs the job in its interrupt
-       lda drive_job
        bmi -
        sei
        cmp #1
        beq +
        lda #$ff                ; not read
        jsr drive_send
        jmp drive_done
+       ldy #254                ; data bytes: 254, or the last block's
        lda drive_buffer
        bne +
        ldy drive_buffer+1
        dey
+       sty drive_count
        tya
        jsr drive_send
        ldx #0
-       ldy drive_buffer+2,x
        jsr drive_send_y
        inx
        cpx drive_count
        bne -
        lda drive_buffer        ; the next block
        beq +
        sta drive_track
        lda drive_buffer+1
        sta drive_sector
        jmp drive_next_block
+       lda #0                  ; the end
        jsr drive_send
drive_done
        lda #0
        sta drive_port
        cli
        rts

; Sends A, or Y from drive_send_y; keeps X.
drive_send
        tay
drive_send_y
        lda #$02                ; DATA low: ready
        sta drive_port
        lda #$04
-       bit drive_port          ; CLK low? (read in the cycle called 0 here)
        beq -
        lda drive_low,y         ; 3-6
        sta drive_port          ; 10: pair 0 (bits 5 and 7 are inputs)
        lsr a
        lsr a
        lsr a
        lsr a
        nop
        nop
        sta drive_port          ; 26: pair 1
        lda drive_high,y
        nop
        nop
        nop
        nop
        sta drive_port          ; 42: pair 2
        lsr a
        lsr a
        lsr a
        lsr a
        nop
        nop
        sta drive_port          ; 58: pair 3
        lda #0
        nop
        nop
        nop
        nop
        nop
        sta drive_port          ; 74
        rts

; Pair p (CLK = bit 0, DATA = bit 1) as the lines to pull low.
drive_pairs     .byte $0a, $02, $08, $00
drive_track     .byte 0         ; the file's first block: set by the computer
drive_sector    .byte 0
drive_count     .byte 0
drive_code_end
drive_low       = $0400         ; buffers 1 and 2: pairs 0 and 1 of each byte,
drive_high      = $0500         ; pairs 2 and 3
